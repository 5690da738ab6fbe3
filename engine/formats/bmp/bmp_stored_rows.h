// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/bmp/bmp_row_blocks.h"
#include "status.h"

#include <QFile>
#include <QString>

#include <vector>

namespace quenvale {

// The pixel rows of an uncompressed 24- or 32-bit BMP as the file stores them (blue, green, red
// and, at 32 bits, a fourth byte), handed out top to bottom a block of rows at a time. Rows stored
// bottom up are reached by seeking.
class BmpStoredRows final {
public:
    explicit BmpStoredRows(const QString& path);

    // Reads the header: fails for a damaged one or pixel data too short for it, succeeds with
    // *streamable false for any other depth or for compressed pixels.
    Status open(bool* streamable);

    qint64 width() const { return _width; }
    qint64 height() const { return _height; }
    int bytes_per_pixel() const { return _bytes_per_pixel; }
    // Whether the header says that the fourth byte of a 32-bit pixel is its alpha.
    bool has_alpha() const { return _has_alpha; }
    const QString& shown() const { return _shown; }

    // The next row, width × bytes_per_pixel bytes, valid until the next call.
    Status next_row(const uchar** row);

private:
    QString _failure(const QString& reason) const;

    QFile _file;
    QString _shown;
    qint64 _width = 0;
    qint64 _height = 0;
    qint64 _pixels_offset = 0;
    qint64 _stride = 0;
    int _bytes_per_pixel = 0;
    bool _bottom_up = false;
    bool _has_alpha = false;
    BmpRowBlocks _blocks;
};

} // namespace quenvale
