#include "delimiter_scanner.h"
#include "guarded.h"
#include "has_image_lib.h"
#include "image_output.h"
#include "load_rgb_image.h"
#include "message_frame.h"
#include "message_read_back.h"
#include "message_walk.h"
#include "renamed_output.h"
#include "stego_engine.h"

namespace {

const QString NO_IMAGE_LIB =
    QStringLiteral("Image support is missing: Qt's image plug-ins could not be loaded. Install them "
                   "(on Debian or Ubuntu: sudo apt install qt6-image-formats-plugins) and start the program again.");

// The steg image is written as RGB32, which wants every alpha byte at 0xff; the colours stay as stored.
void drop_alpha(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (QRgb* const end = pixel + image.width(); pixel < end; ++pixel)
            *pixel |= 0xff000000u;
    }
}

} // namespace

RgbPixels StegoEngine::_get_pixels(QImage& rgb_image) {
    Q_ASSERT(rgb_image.format() == QImage::Format_RGB32 || rgb_image.format() == QImage::Format_ARGB32);
    return {rgb_image.bits(), rgb_image.bytesPerLine(), rgb_image.width(), rgb_image.height()};
}

StegoResult StegoEngine::encode_image(const QString& carrier_path, const QString& message, const QString& output_path,
                                      const ProgressCallback& progress_cb) {
    return guarded([&]() -> StegoResult {
        if (!HAS_IMAGE_LIB)
            return {false, NO_IMAGE_LIB};
        QImage image;
        if (QString error = load_rgb_image(carrier_path, &image); !error.isEmpty())
            return {false, error};
        if (image.format() == QImage::Format_ARGB32)
            drop_alpha(image);
        const RgbPixels pixels = _get_pixels(image);
        QByteArray frame;
        if (QString error = frame_message(message, &frame); !error.isEmpty())
            return {false, error};
        const qint64 needed = qint64(frame.size()) * 8;
        const qint64 count = pixels.count();
        if (needed > 3 * count)
            return {false, QStringLiteral("Message too large for image (%1 bits needed, %2 available)")
                               .arg(needed)
                               .arg(3 * count)};
        ImageOutput output;
        if (QString error = resolve_image_output(output_path, &output); !error.isEmpty())
            return {false, error};
        if (const quenvale::Status refused = quenvale::refuse_renamed_over_existing(output_path, output.path);
            !refused.ok())
            return {false, refused.error()};

        // Bit k goes to bit 0 of pixel k div 3, channel k mod 3: red, green, blue.
        qint64 k = 0;
        qint64 next_report = 0;
        for (qsizetype y = 0; y < pixels.height; ++y) {
            if (quenvale::cancel_requested())
                return {false, quenvale::CANCELLED};
            QRgb* pixel = pixels.row(y);
            for (QRgb* const row_end = pixel + pixels.width; k < needed && pixel < row_end; ++pixel) {
                QRgb value = *pixel;
                for (int shift = 16; shift >= 0 && k < needed; shift -= 8, ++k)
                    value = (value & ~(1u << shift)) | (frame_bit(frame, k) << shift);
                *pixel = value;
            }
            const qint64 pixels_done = (y + 1) * qint64(pixels.width);
            for (; progress_cb && next_report < pixels_done; next_report += 5000)
                progress_cb(static_cast<int>(90 * next_report / count));
        }

        // A bare view of the pixels, so no metadata, colour profile or alpha of the carrier is written.
        const QImage steg(pixels.data, int(pixels.width), int(pixels.height), pixels.bytes_per_line,
                          QImage::Format_RGB32);
        const ReadBack read_back =
            quenvale::message_read_back(message, true, [](const QString& path) { return decode_image(path); });
        if (QString error = save_steg_image(steg, output, read_back); !error.isEmpty())
            return {false, error};
        if (progress_cb)
            progress_cb(100);
        return {true, output.path};
    });
}

StegoResult StegoEngine::decode_image(const QString& steg_path, const ProgressCallback& progress_cb) {
    return guarded([&]() -> StegoResult {
        if (!HAS_IMAGE_LIB)
            return {false, NO_IMAGE_LIB};
        QImage image;
        if (QString error = load_rgb_image(steg_path, &image); !error.isEmpty())
            return {false, error};
        const RgbPixels pixels = _get_pixels(image);
        DelimiterScanner scanner(3 * pixels.count());
        const QRgb* row = pixels.row(0);
        qsizetype x = 0;
        qsizetype y = 0;
        const auto push_pixels = [&](qint64 first, qint64 last) {
            scanner.push_units(last - first + 1, 3, [&] {
                const QRgb value = row[x];
                if (++x == pixels.width) {
                    x = 0;
                    row = pixels.row(++y);
                }
                return ((value >> 14) & 4u) | ((value >> 7) & 2u) | (value & 1u);
            });
        };
        QString found;
        if (!find_hidden_message(pixels.count(), scanner, progress_cb, push_pixels, &found))
            return {false, QStringLiteral("No hidden message found in image.")};
        if (progress_cb)
            progress_cb(100);
        return {true, found};
    });
}
