// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/bmp/bmp_row_blocks.h"
#include "status.h"

#include <QFile>
#include <QRgb>
#include <QString>

#include <vector>

namespace quenvale {

// The BMP forms other than 24- and 32-bit colour stored plain: palette indices of 1, 4 or 8 bits,
// plain or run-length coded (RLE4, RLE8), and 16- or 32-bit pixels under colour masks. Rows are
// handed out top to bottom as 0xffRRGGBB words with the colours Qt's loader gives them.
class BmpConvertedRows final {
public:
    // A run-length coded picture is stored bottom row first and its rows can only be found by
    // decoding those before them: its indices, a byte a pixel, are decoded whole, up to this.
    static constexpr qint64 RLE_BUDGET = qint64(64) << 20;

    explicit BmpConvertedRows(const QString& path);

    // Reads the header and the colour table: fails for a damaged or hostile header or pixel data too
    // short for it, succeeds with *streamable false for a form this does not read.
    Status open(bool* streamable);

    qint64 width() const { return _width; }
    qint64 height() const { return _height; }

    // Fills row with the next row's width() pixels.
    Status next_row(QRgb* row);

private:
    struct Channel {
        quint32 mask = 0;
        int shift = 0;
        quint32 scale = 0;
    };

    Status _read_palette(qint64 table_at, qint64 entries);
    bool _take_masks(const QByteArray& head, bool bit_fields);
    Status _decode_rle();
    bool _next_byte(uchar* byte);
    QString _failure(const QString& reason) const;

    QFile _file;
    QString _shown;
    qint64 _width = 0;
    qint64 _height = 0;
    int _depth = 0;
    bool _rle = false;
    bool _bottom_up = true;
    qint64 _pixels_offset = 0;
    qint64 _stride = 0;
    qint64 _next_row = 0;
    std::vector<QRgb> _palette; // 256 entries, black past the file's own
    Channel _red, _green, _blue;
    BmpRowBlocks _blocks; // plain forms' rows as stored
    // Run-length coded forms: every pixel's index, bottom row first, and the coded bytes being read.
    std::vector<uchar> _indices;
    std::vector<uchar> _coded;
    size_t _coded_at = 0;
};

} // namespace quenvale
