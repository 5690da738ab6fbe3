// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QtGlobal>

#include <vector>

namespace quenvale {

// An uncompressed BMP's rows as stored, handed out top to bottom and read a block of consecutive
// rows (BMP_BLOCK_BYTES) at a time; stored bottom up, a block holds them in reverse order.
class BmpRowBlocks final {
public:
    void start(qint64 pixels_offset, qint64 stride, qint64 height, bool bottom_up);

    // The next row, stride bytes, valid until the next call; false when the file ends before it.
    bool next(QFile& file, const uchar** row);

private:
    qint64 _pixels_offset = 0;
    qint64 _stride = 1;
    qint64 _height = 0;
    bool _bottom_up = false;
    qint64 _next_row = 0;
    std::vector<uchar> _block; // rows _block_first on, as they lie in the file
    qint64 _block_first = 0;
    qint64 _block_rows = 0;
};

} // namespace quenvale
