// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/samples/qt_sample_reader.h"

#include "formats/picture/image_plugin_messages.h"
#include "formats/picture/open_whole_picture.h"
#include "formats/samples/qt_pixel_rows.h"
#include "formats/samples/refused_carrier.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace quenvale {

namespace {

QImage::Format straight_format(QImage::Format format) {
    switch (format) {
    case QImage::Format_ARGB32_Premultiplied:
        return QImage::Format_ARGB32;
    case QImage::Format_RGBA8888_Premultiplied:
        return QImage::Format_RGBA8888;
    case QImage::Format_RGBA64_Premultiplied:
        return QImage::Format_RGBA64;
    default:
        return format;
    }
}

Status refuse_format(const QString& shown, QImage::Format format) {
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
        return refused_carrier(shown, QStringLiteral("its colours come from a palette, which need not hold a colour "
                                                     "one step from each of its own"));
    return refused_carrier(shown, QStringLiteral("its pixels are stored in a form whose values do not each change "
                                                 "by one step"));
}

} // namespace

Status QtSampleReader::read_layout(const QString& path, SampleLayout* layout) {
    const QString shown = QDir::toNativeSeparators(path);
    const ImagePluginMessages messages;
    QFile file;
    QImageReader image_reader;
    if (Status status = open_whole_picture(path, &file, &image_reader); !status.ok())
        return status;
    const QSize size = image_reader.size();
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral("Cannot tell the size of image ") + shown + QStringLiteral(" from its header.");
    // Some readers (WebP's) name no pixel format before decoding: such a picture is counted as
    // 8-bit colour, the form they decode to, and hiding itself counts it again once decoded.
    QImage::Format format = straight_format(image_reader.imageFormat());
    if (format == QImage::Format_Invalid)
        format = QImage::Format_RGB32;
    SampleLayout read;
    if (!qt_sample_layout(format, &read))
        return refuse_format(shown, format);
    read.rows = size.height();
    read.row_elements = qint64(size.width()) * read.channels;
    *layout = read;
    return {};
}

Status QtSampleReader::open(const QString& path, std::unique_ptr<SampleReader>* reader) {
    const QString shown = QDir::toNativeSeparators(path);
    const ImagePluginMessages messages;
    QFile file;
    QImageReader image_reader;
    if (Status status = open_whole_picture(path, &file, &image_reader); !status.ok())
        return status;
    // Asked before the picture is read, after which the reader no longer knows it.
    const QByteArray read_format = image_reader.format();
    std::unique_ptr<QtSampleReader> qt(new QtSampleReader());
    qt->_picture = std::make_unique<QImage>(image_reader.read());
    if (qt->_picture->isNull())
        return whole_picture_failure(shown, image_reader, messages);
    // Colours premultiplied by their alpha are not the colours themselves, which any other format
    // stores: they are taken straight, converted in place.
    const QImage::Format straight = straight_format(qt->_picture->format());
    if (straight != qt->_picture->format()) {
        *qt->_picture = std::move(*qt->_picture).convertToFormat(straight);
        if (qt->_picture->isNull())
            return QStringLiteral("Not enough memory for this image.");
    }
    const QImage::Format format = qt->_picture->format();
    SampleLayout& layout = qt->_layout;
    if (!qt_sample_layout(format, &layout))
        return refuse_format(shown, format);
    layout.rows = qt->_picture->height();
    layout.row_elements = qint64(qt->_picture->width()) * layout.channels;
    if (layout.alpha)
        qt->_alpha.resize(size_t(qt->_picture->width()));
    // A JPEG is written back as PNG: saved as JPEG again, its compression would undo the changes.
    qt->_own_format = read_format == "jpeg" || read_format == "jpg" ? QByteArray("png") : read_format;
    *reader = std::move(qt);
    return {};
}

Status QtSampleReader::read_row(quint16* elements) {
    get_qt_row(*_picture, _next_row++, elements, _alpha.empty() ? nullptr : _alpha.data());
    return {};
}

} // namespace quenvale
