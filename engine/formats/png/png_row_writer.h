// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/png/png_deflater.h"
#include "formats/png/png_row_filter.h"
#include "status.h"

#include <QByteArray>
#include <QRgb>

#include <memory>
#include <optional>

class QIODevice;

namespace quenvale {

// Writes an 8-bit RGB, non-interlaced PNG row by row, holding two rows, a scanline and one IDAT
// chunk's worth of compressed bytes. The first rows, up to SAMPLE_SIZE bytes of them (at most
// twice that, cut inside a wide row), wait until the deflate setting is chosen from them.
class PngRowWriter final {
public:
    static constexpr qsizetype SAMPLE_SIZE = qsizetype(1) << 19;

    PngRowWriter(QIODevice* device, qint64 width, qint64 height);

    // Writes row, width 0xffRRGGBB words whose alpha byte is ignored. Rows come top to
    // bottom; after the last of height rows the file is complete.
    Status write_row(const QRgb* row);

    // The setting chosen for this picture, once the sample is complete.
    std::optional<PngDeflater::Setting> setting() const;

private:
    Status _write_header();
    Status _compress(QByteArrayView scanlines, bool last);
    Status _write_chunk(const char (&type)[5], QByteArrayView data);

    QIODevice* _device;
    qint64 _width;
    qint64 _height;
    qint64 _rows_written = 0;
    std::unique_ptr<PngRowFilter> _filter;
    std::unique_ptr<PngDeflater> _deflater;
    QByteArray _sample;
    QByteArray _chunk;
};

} // namespace quenvale
