// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/message_read_back.h"
#include "files/renamed_output.h"
#include "formats/bmp/bmp_row_writer.h"
#include "formats/open_row_reader.h"
#include "formats/picture/gather_rows.h"
#include "formats/picture/image_output.h"
#include "formats/picture/image_plugin_messages.h"
#include "formats/picture/load_rgb_image.h"
#include "formats/picture/open_image_reader.h"
#include "formats/png/png_row_writer.h"
#ifdef QUENVALE_HAVE_TIFF
#include "formats/tiff/tiff_row_writer.h"
#endif
#include "frame/message_frame.h"
#include "frame/message_walk.h"
#include "group_thousands.h"
#include "guarded.h"
#include "has_image_lib.h"
#include "methods/hiding_result.h"
#include "methods/message_room.h"
#include "methods/method.h"
#include "methods/written_output_path.h"
#include "stego_engine.h"
#ifdef QUENVALE_HAVE_WEBP
#include "formats/webp/webp_row_reader.h"
#endif

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using quenvale::RgbPixels;
using quenvale::RowReader;
using quenvale::Status;

namespace {

const QString NO_IMAGE_LIB =
    QStringLiteral("Image support is missing: Qt's image plug-ins could not be loaded. Install them "
                   "(on Debian or Ubuntu: sudo apt install qt6-image-formats-plugins) and start the program again.");

// Bit k goes to bit 0 of pixel k div 3, channel k mod 3: red, green, blue. Hides the bits from
// *k on in the row that starts at pixel, up to needed.
void hide_bits(QRgb* pixel, qsizetype width, const QByteArray& frame, qint64 needed, qint64* k) {
    qint64 bit = *k;
    for (QRgb* const row_end = pixel + width; bit < needed && pixel < row_end; ++pixel) {
        QRgb value = *pixel;
        for (int shift = 16; shift >= 0 && bit < needed; shift -= 8, ++bit)
            value = (value & ~(1u << shift)) | (quenvale::frame_bit(frame, bit) << shift);
        *pixel = value;
    }
    *k = bit;
}

// Reports every 5000th pixel up to pixels_done that has not been reported yet.
void report_pixels(const ProgressCallback& progress_cb, qint64 pixels_done, qint64 count, qint64* next_report) {
    for (; progress_cb && *next_report < pixels_done; *next_report += 5000)
        progress_cb(static_cast<int>(90 * *next_report / count));
}

unsigned low_bits(QRgb value) {
    return ((value >> 14) & 4u) | ((value >> 7) & 2u) | (value & 1u);
}

#ifdef QUENVALE_HAVE_TIFF
bool is_tiff_output(const quenvale::ImageOutput& output) {
    return output.format == "tif" || output.format == "tiff";
}
#endif

bool is_streamed_output(const quenvale::ImageOutput& output) {
#ifdef QUENVALE_HAVE_TIFF
    if (is_tiff_output(output))
        return true;
#endif
    return output.format == "png" || output.format == "bmp";
}

// Hides the frame row by row: each row goes from the carrier's reader to the output's writer,
// so memory holds a few rows whatever the picture's size.
quenvale::Status stream_steg_image(std::unique_ptr<RowReader> reader, const QByteArray& frame,
                                   const quenvale::ImageOutput& output, const ProgressCallback& progress_cb,
                                   const quenvale::ReadBack& read_back) {
    const qint64 width = reader->width();
    const qint64 height = reader->height();
    const qint64 count = width * height;
    const qint64 needed = qint64(frame.size()) * 8;
    std::vector<QRgb> row(static_cast<size_t>(width));
    return quenvale::write_atomically(
        output.path,
        [&](QIODevice* device) -> Status {
            std::function<Status(const QRgb*)> write_row;
            std::unique_ptr<quenvale::PngRowWriter> png;
            std::unique_ptr<quenvale::BmpRowWriter> bmp;
#ifdef QUENVALE_HAVE_TIFF
            std::unique_ptr<quenvale::TiffRowWriter> tiff;
            if (is_tiff_output(output)) {
                tiff = std::make_unique<quenvale::TiffRowWriter>(device, width, height);
                write_row = [&](const QRgb* row) { return tiff->write_row(row); };
            }
#endif
            if (output.format == "png") {
                png = std::make_unique<quenvale::PngRowWriter>(device, width, height);
                write_row = [&](const QRgb* row) { return png->write_row(row); };
            } else if (output.format == "bmp") {
                bmp = std::make_unique<quenvale::BmpRowWriter>(device, width, height);
                write_row = [&](const QRgb* row) { return bmp->write_row(row); };
            }
            qint64 k = 0;
            qint64 next_report = 0;
            for (qint64 y = 0; y < height; ++y) {
                if (quenvale::cancel_requested())
                    return quenvale::CANCELLED;
                if (Status status = reader->read_row(row.data()); !status.ok())
                    return status;
                hide_bits(row.data(), width, frame, needed, &k);
                if (Status status = write_row(row.data()); !status.ok())
                    return status;
                report_pixels(progress_cb, (y + 1) * width, count, &next_report);
            }
            // Closed before the new file takes the output's place, which may be the carrier's:
            // Windows does not replace a file that is open.
            reader.reset();
            return {};
        },
        read_back);
}

// The whole-picture path, for pictures no row reader takes or outputs no row writer makes.
quenvale::Status hide_in_whole_image(QImage& image, const QByteArray& frame, const quenvale::ImageOutput& output,
                                     const ProgressCallback& progress_cb, const quenvale::ReadBack& read_back) {
    const RgbPixels pixels = StegoEngine::_get_pixels(image);
    const qint64 needed = qint64(frame.size()) * 8;
    const qint64 count = pixels.count();
    qint64 k = 0;
    qint64 next_report = 0;
    for (qsizetype y = 0; y < pixels.height; ++y) {
        if (quenvale::cancel_requested())
            return quenvale::CANCELLED;
        hide_bits(pixels.row(y), pixels.width, frame, needed, &k);
        report_pixels(progress_cb, (y + 1) * qint64(pixels.width), count, &next_report);
    }
    // A bare view of the pixels, so no metadata, colour profile or alpha of the carrier is written:
    // seen as RGB32, an ARGB32 carrier's alpha bytes are ignored by every writer and conversion.
    const QImage steg(pixels.data, int(pixels.width), int(pixels.height), pixels.bytes_per_line, QImage::Format_RGB32);
    return quenvale::save_steg_image(steg, output, read_back);
}

} // namespace

Status quenvale::image_room(const QString& carrier, StegoEngine::MessageRoom* room) {
    if (!HAS_IMAGE_LIB)
        return NO_IMAGE_LIB;
    std::unique_ptr<RowReader> reader;
    if (Status status = open_row_reader(carrier, &reader); !status.ok())
        return status;
    qint64 pixels = 0;
    if (reader) {
        pixels = reader->width() * reader->height();
    } else {
        // Pictures read whole: the header's size, as the loader reads it; the picture itself is
        // left to the loader, which gives its own text for one it cannot read.
        const quenvale::ImagePluginMessages messages;
        QFile file;
        QImageReader image;
        if (Status status = open_image_reader(carrier, &file, &image); !status.ok())
            return status;
        const QSize size = image.size();
        if (!size.isValid() || size.isEmpty()) {
            *room = {std::numeric_limits<qint64>::max(), {}};
            return {};
        }
        pixels = std::abs(qint64(size.width())) * std::abs(qint64(size.height()));
    }
    *room = frame_room(QStringLiteral("image"), 3 * pixels);
    return {};
}

RgbPixels StegoEngine::_get_pixels(QImage& rgb_image) {
    Q_ASSERT(rgb_image.format() == QImage::Format_RGB32 || rgb_image.format() == QImage::Format_ARGB32);
    return {rgb_image.bits(), rgb_image.bytesPerLine(), rgb_image.width(), rgb_image.height()};
}

StegoResult StegoEngine::encode_image(const QString& carrier_path, const QString& message, const QString& output_path,
                                      const ProgressCallback& progress_cb) {
    return quenvale::guarded([&]() -> StegoResult {
        if (!quenvale::HAS_IMAGE_LIB)
            return {false, NO_IMAGE_LIB};
        std::unique_ptr<RowReader> reader;
        if (Status status = quenvale::open_row_reader(carrier_path, &reader); !status.ok())
            return {false, status.error()};
        QImage image;
        if (!reader) {
            if (Status status = quenvale::load_rgb_image(carrier_path, &image); !status.ok())
                return {false, status.error()};
        }
        const qint64 count = reader ? reader->width() * reader->height() : qint64(image.width()) * image.height();
        QByteArray frame;
        if (Status status = quenvale::frame_message(message, &frame); !status.ok())
            return {false, status.error()};
        const qint64 needed = qint64(frame.size()) * 8;
        if (needed > 3 * count)
            return {false, quenvale::frame_too_large(QStringLiteral("image"), needed, 3 * count)};
        const QString written = quenvale::written_output_path(carrier_path, output_path);
        if (const Status refused = quenvale::refuse_renamed_over_existing(output_path, written); !refused.ok())
            return {false, refused.error()};
        quenvale::ImageOutput output;
        if (Status status = quenvale::resolve_image_output(written, &output); !status.ok())
            return {false, status.error()};
#ifdef QUENVALE_HAVE_WEBP
        // A WebP output is lossless, which is read back only up to a size: one past it is refused
        // before anything is written.
        if (output.format == "webp" && count > quenvale::WebpRowReader::MAX_LOSSLESS_PIXELS)
            return {false, QStringLiteral("A WebP output of %1 pixels could not be read back: a lossless WebP is read "
                                          "only up to %2 pixels. Save it as PNG.")
                               .arg(quenvale::group_thousands(count),
                                    quenvale::group_thousands(quenvale::WebpRowReader::MAX_LOSSLESS_PIXELS))};
#endif
        // PNG, BMP and TIFF are written row by row; other outputs take the whole picture.
        if (reader && !is_streamed_output(output)) {
            if (Status status = quenvale::gather_rows(*reader, &image); !status.ok())
                return {false, status.error()};
            reader.reset();
        }

        const quenvale::ReadBack read_back =
            quenvale::message_read_back(message, true, [](const QString& path) { return decode_image(path); });
        const Status status = reader ? stream_steg_image(std::move(reader), frame, output, progress_cb, read_back)
                                     : hide_in_whole_image(image, frame, output, progress_cb, read_back);
        return quenvale::hiding_result(status, output.path, progress_cb);
    });
}

StegoResult StegoEngine::decode_image(const QString& steg_path, const ProgressCallback& progress_cb) {
    return quenvale::guarded([&]() -> StegoResult {
        if (!quenvale::HAS_IMAGE_LIB)
            return {false, NO_IMAGE_LIB};
        std::unique_ptr<RowReader> reader;
        if (Status status = quenvale::open_row_reader(steg_path, &reader); !status.ok())
            return {false, status.error()};
        std::optional<QString> found;
        Status status;
        if (reader) {
            // Rows are read only until the end marker turns up.
            const qint64 width = reader->width();
            const qint64 height = reader->height();
            std::vector<QRgb> row(static_cast<size_t>(width));
            const auto walk_rows = [&](quenvale::MessageWalk& walk) -> Status {
                // A second walk, which gathers a long message again, reads the file anew.
                if (!reader) {
                    if (Status opened = quenvale::open_row_reader(steg_path, &reader); !opened.ok())
                        return opened;
                    if (!reader || reader->width() != width || reader->height() != height)
                        return QStringLiteral("The file changed while its message was read; read it again.");
                }
                const std::unique_ptr<RowReader> rows = std::move(reader);
                for (qint64 y = 0; y < height; ++y) {
                    if (quenvale::cancel_requested())
                        return quenvale::CANCELLED;
                    if (Status read = rows->read_row(row.data()); !read.ok())
                        return read;
                    const QRgb* pixel = row.data();
                    // A row of one colour (a flat picture's) has its bits walked in one piece.
                    const bool flat = std::all_of(row.begin(), row.end(), [&](QRgb value) { return value == row[0]; });
                    if (flat ? walk.walk_repeated_to((y + 1) * width, 3, low_bits(row[0]))
                             : walk.walk_to((y + 1) * width, 3, [&] { return low_bits(*pixel++); }))
                        break;
                }
                return {};
            };
            status = quenvale::find_hidden_message(width * height, progress_cb, walk_rows, &found);
        } else {
            QImage image;
            if (Status loaded = quenvale::load_rgb_image(steg_path, &image); !loaded.ok())
                return {false, loaded.error()};
            const RgbPixels pixels = _get_pixels(image);
            const auto walk_pixels = [&](quenvale::MessageWalk& walk) -> Status {
                const QRgb* row = pixels.row(0);
                qsizetype x = 0;
                qsizetype y = 0;
                walk.walk_to(pixels.count(), 3, [&] {
                    const QRgb value = row[x];
                    if (++x == pixels.width) {
                        x = 0;
                        row = pixels.row(++y);
                    }
                    return low_bits(value);
                });
                return {};
            };
            status = quenvale::find_hidden_message(pixels.count(), progress_cb, walk_pixels, &found);
        }
        if (!status.ok())
            return {false, status.error()};
        if (!found)
            return {false, quenvale::no_message_text(quenvale::Method::image)};
        if (progress_cb)
            progress_cb(100);
        return {true, *found};
    });
}
