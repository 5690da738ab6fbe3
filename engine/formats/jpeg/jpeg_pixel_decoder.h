// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/jpeg/jpeg_device_io.h"
#include "formats/jpeg/jpeg_errors.h"
#include "status.h"

#include <QFile>
#include <QRgb>
#include <QString>

#include <memory>

namespace quenvale {

// Decodes a JPEG's pixels row by row through libjpeg's scanline interface, with the settings
// Qt's reader decodes with (accurate integer DCT, smooth upsampling), so that both give the same
// values. A picture of one scan is held a few rows at a time whatever its size; one of several
// scans (progressive) keeps its coefficients in libjpeg, and is refused when they need more than
// a job may use. Stops inside libjpeg's work when the job is cancelled.
class JpegPixelDecoder final {
public:
    // What a row holds: grey, RGB, or CMYK as Adobe's programs store it (inverted).
    enum class Colours { grey, rgb, cmyk };

    // Reads the header of the JPEG at path; the pixels are decoded from the first row on.
    static Status open(const QString& path, std::unique_ptr<JpegPixelDecoder>* decoder);
    ~JpegPixelDecoder();
    JpegPixelDecoder(const JpegPixelDecoder&) = delete;
    JpegPixelDecoder& operator=(const JpegPixelDecoder&) = delete;

    qint64 width() const { return _info.image_width; }
    qint64 height() const { return _info.image_height; }
    Colours colours() const { return _colours; }
    // Bytes a pixel of a decoded row takes: 1, 3 or 4.
    int pixel_bytes() const { return _colours == Colours::grey ? 1 : _colours == Colours::rgb ? 3 : 4; }

    // A pixel of a CMYK row as RGB: the channels are stored inverted, as Adobe's programs write them,
    // and each is scaled by the black one.
    static QRgb cmyk_to_rgb(const uchar* p) {
        const int k = p[3];
        return qRgb(k * p[0] / 255, k * p[1] / 255, k * p[2] / 255);
    }

    // Decodes the next row into samples, width() × pixel_bytes() of them.
    Status read_row(uchar* samples);

private:
    explicit JpegPixelDecoder(const QString& path);
    Status _open();
    Status _start();
    static void _on_message(j_common_ptr info, int level);

    QFile _file;
    QString _shown;
    jpeg_decompress_struct _info{};
    JpegErrors _errors;
    JpegDeviceSource _source;
    jpeg_progress_mgr _progress{};
    void (*_strict_message)(j_common_ptr, int) = nullptr; // JpegErrors' own, which fails on any warning
    bool _created = false;
    bool _started = false;
    Colours _colours = Colours::rgb;
};

} // namespace quenvale
