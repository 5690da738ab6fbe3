// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bmp/bmp_row_blocks.h"

#include "formats/picture/bmp_layout.h"

#include <algorithm>

namespace quenvale {

void BmpRowBlocks::start(qint64 pixels_offset, qint64 stride, qint64 height, bool bottom_up) {
    *this = BmpRowBlocks();
    _pixels_offset = pixels_offset;
    // next() divides by the stride, so it must not be zero.
    _stride = std::max<qint64>(stride, 1);
    _height = height;
    _bottom_up = bottom_up;
}

bool BmpRowBlocks::next(QFile& file, const uchar** row) {
    if (_next_row == _block_first + _block_rows) {
        _block_first = _next_row;
        // A row longer than a block is still read whole, and the last block holds only the rows
        // that remain.
        _block_rows = std::min<qint64>(std::max<qint64>(1, BMP_BLOCK_BYTES / _stride), _height - _block_first);
        // With 10 rows stored bottom up and blocks of 4, the first block reads stored rows 6 to 9
        // and the last one rows 0 and 1.
        const qint64 first_stored = _bottom_up ? _height - _block_first - _block_rows : _block_first;
        const qint64 length = _block_rows * _stride;
        _block.resize(size_t(length));
        if (!file.seek(_pixels_offset + first_stored * _stride) ||
            file.read(reinterpret_cast<char*>(_block.data()), length) != length)
            return false;
    }
    // Bottom-up blocks are handed out from their end. The pointer is good only until a later call
    // loads another block.
    const qint64 in_block = _next_row - _block_first;
    *row = _block.data() + (_bottom_up ? _block_rows - 1 - in_block : in_block) * _stride;
    ++_next_row;
    return true;
}

} // namespace quenvale
