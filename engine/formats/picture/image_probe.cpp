// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/image_probe.h"

#include "formats/picture/declared_pixels_check.h"
#include "formats/picture/image_plugin_messages.h"
#include "formats/picture/image_width.h"
#include "formats/picture/open_image_reader.h"
#include "formats/picture/tiff_layout.h"
#include "group_thousands.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace quenvale {

namespace {

// Qt reports grey with alpha as ARGB32, so the PNG colour type is read directly.
int png_channels(const QByteArray& head) {
    if (head.size() < 26 || std::memcmp(head.constData() + 12, "IHDR", 4) != 0)
        return 0;
    switch (static_cast<unsigned char>(head[25])) {
    case 0: // grey
    case 3: // palette
        return 1;
    case 2:
        return 3;
    case 4: // grey with alpha
        return 2;
    case 6:
        return 4;
    default:
        return 0;
    }
}

// Qt reports grey with alpha as ARGB32, so SamplesPerPixel is read from the first directory.
int tiff_channels(QFile& file) {
    TiffLayout layout;
    if (!read_tiff_layout(file, &layout))
        return 0;
    if (layout.palette)
        return 1;
    // Anything outside grey to CMYK is left to Qt's own reading of the format.
    return layout.samples >= 1 && layout.samples <= 4 ? static_cast<int>(layout.samples) : 0;
}

int channels_of(QImage::Format format) {
    switch (format) {
    case QImage::Format_Invalid:
        return 0;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return 1;
    default:
        return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? 4 : 3;
    }
}

// The canvas of an animated WebP, from its extended header: Qt's reader sets up the whole canvas
// to tell its size. False for any other WebP.
bool animated_webp_canvas(QFile& file, QSize* canvas) {
    if (!file.seek(0))
        return false;
    const QByteArray head = file.read(30);
    file.seek(0);
    if (head.size() < 30 || head.mid(12, 4) != "VP8X" || !(head[20] & 0x02))
        return false;
    const auto u24 = [&head](int at) {
        return int(uchar(head[at])) | int(uchar(head[at + 1])) << 8 | int(uchar(head[at + 2])) << 16;
    };
    *canvas = QSize(u24(24) + 1, u24(27) + 1);
    return true;
}

} // namespace

Status read_image_header(const QString& path, ImageHeader* header) {
    const QString shown = QDir::toNativeSeparators(path);
    const ImagePluginMessages messages;
    QFile file;
    QImageReader reader;
    if (Status status = open_image_reader(path, &file, &reader); !status.ok())
        return status;
    if (QSize canvas; reader.format() == "webp" && animated_webp_canvas(file, &canvas)) {
        if (Status status = check_image_width(shown, canvas.width(), canvas.height()); !status.ok())
            return status;
        *header = {canvas.width(), canvas.height(), 3};
        return {};
    }
    // libpng prints its refusal of a size it will not take: the header's size is judged here first.
    if (reader.format() == "png") {
        file.seek(0);
        const QByteArray head = file.read(24);
        file.seek(0);
        const qint64 width = head.size() == 24 ? qFromBigEndian<quint32>(head.constData() + 16) : 0;
        const qint64 height = head.size() == 24 ? qFromBigEndian<quint32>(head.constData() + 20) : 0;
        if (width <= 0 || height <= 0 || width > std::numeric_limits<qint32>::max() ||
            height > std::numeric_limits<qint32>::max())
            return QStringLiteral("Cannot read image %1: its header declares %2 × %3 pixels.")
                .arg(shown, group_thousands(width), group_thousands(height));
        if (Status status = check_image_width(shown, width, height); !status.ok())
            return status;
    }
    const QSize size = reader.size();
    // Some readers accept a header that declares no pixels at all (WBMP of width 0, say).
    if (size.isEmpty()) {
        // Qt's readers leave some refusals of a header unnamed.
        const QString reason = reader.error() == QImageReader::UnknownError
                                   ? QStringLiteral("its header declares no size this reader takes.")
                                   : reader.errorString();
        return QStringLiteral("Cannot read image ") + shown + QStringLiteral(": ") + reason;
    }
    if (Status status = check_image_width(shown, size.width(), size.height()); !status.ok())
        return status;
    if (Status status = check_declared_pixels(path, file, reader); !status.ok())
        return status;
    const QByteArray format = reader.format();
    int channels = 0;
    if (format == "gif") {
        channels = 1; // GIF stores palette indices only
    } else if (format == "webp") {
        channels = 3; // Qt's reader tells nothing before decoding; WebP stores colour, with or without alpha
    } else if (format == "png") {
        file.seek(0);
        channels = png_channels(file.read(26));
    } else if (format == "tiff") {
        channels = tiff_channels(file);
    }
    if (channels <= 0)
        channels = channels_of(reader.imageFormat());
    if (channels <= 0)
        return QStringLiteral("Cannot tell how image ") + shown + QStringLiteral(" stores its colours.");
    header->width = size.width();
    header->height = size.height();
    header->channels = channels;
    return {};
}

} // namespace quenvale
