// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/samples/check_output_form.h"

#include "formats/picture/image_output.h"
#include "formats/samples/bmp_sample_writer.h"
#include "formats/samples/open_samples.h"
#include "formats/samples/png_sample_writer.h"
#include "formats/samples/qt_pixel_rows.h"

#include <QDir>
#include <QImageWriter>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace quenvale {

namespace {

constexpr int TRIED = 8; // the side of the picture tried

// Whether Qt's writer keeps every value of a picture of layout as the hidden form reads it back:
// a few pixels of that form, holding values that differ by one, are written and read again.
Status kept_by_qt(const SampleLayout& layout, const QByteArray& format, bool* kept) {
    const QImage::Format held = qt_format_for(layout);
    if (held == QImage::Format_Invalid)
        return QStringLiteral("A %1 file cannot hold this picture's values unchanged: save it as PNG.")
            .arg(QString::fromLatin1(format.toUpper()));
    QImage sample(TRIED, TRIED, held);
    const size_t row_elements = size_t(TRIED) * size_t(layout.channels);
    std::vector<quint16> values(row_elements);
    std::vector<quint16> alpha(TRIED, layout.max_value);
    for (int y = 0; y < TRIED; ++y) {
        for (size_t i = 0; i < row_elements; ++i)
            values[i] = quint16((quint32(y) * 131 + quint32(i) * 37 + 1) % (quint32(layout.max_value) + 1));
        put_qt_row(&sample, y, values.data(), layout.alpha ? alpha.data() : nullptr);
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quenvale-form-XXXXXX.") + QString::fromLatin1(format));
    if (!file.open())
        return QStringLiteral("Cannot try the output's form: ") + file.errorString();
    QImageWriter writer(&file, format);
    set_steg_writer_options(&writer, format);
    if (!writer.write(sample))
        return writer.errorString();
    file.close();
    std::unique_ptr<SampleReader> reader;
    *kept = false;
    if (!open_sample_reader(file.fileName(), &reader).ok())
        return {};
    const SampleLayout& read = reader->layout();
    if (read.channels != layout.channels || read.depth != layout.depth || read.alpha != layout.alpha ||
        read.max_value != layout.max_value || read.rows != TRIED || size_t(read.row_elements) != row_elements)
        return {};
    std::vector<quint16> row(row_elements);
    for (int y = 0; y < TRIED; ++y) {
        for (size_t i = 0; i < row_elements; ++i)
            values[i] = quint16((quint32(y) * 131 + quint32(i) * 37 + 1) % (quint32(layout.max_value) + 1));
        if (!reader->read_row(row.data()).ok() || row != values)
            return {};
    }
    *kept = true;
    return {};
}

} // namespace

Status check_output_form(const SampleLayout& layout, bool whole, const QByteArray& format) {
    const QByteArray kind = format.toLower();
    if (kind == "wav" || !layout.picture)
        return {};
    if (kind == "png") {
        PngPixelForm form;
        if (!PngSampleWriter::form_for(layout, &form))
            return QStringLiteral("A PNG cannot hold this picture's samples unchanged.");
        return {};
    }
    if (kind == "bmp") {
        if (!BmpSampleWriter::holds(layout))
            return QStringLiteral(
                "A BMP cannot hold this picture's grey, 16-bit or fewer-bit values unchanged: save it as PNG.");
        return {};
    }
#ifdef QUENVALE_HAVE_TIFF
    // TIFF rows of a picture read row by row are written as they were read.
    if ((kind == "tif" || kind == "tiff") && !whole)
        return {};
#else
    Q_UNUSED(whole);
#endif
    bool kept = false;
    if (Status status = kept_by_qt(layout, kind, &kept); !status.ok())
        return status;
    if (!kept)
        return QStringLiteral("A %1 file written here would not keep this picture's %2-bit values as they are, so "
                              "the message could not be found again: name a .png output.")
            .arg(QString::fromLatin1(kind.toUpper()))
            .arg(layout.depth);
    return {};
}

} // namespace quenvale
