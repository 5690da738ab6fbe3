// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QRgb>

#include <vector>

class QIODevice;

namespace quenvale {

// Writes a 24-bit BMP row by row. Rows arrive top to bottom but are stored bottom up, the
// form every reader knows, so each block of rows goes to its own place in the file: the
// device must allow seeking, as a file does.
class BmpRowWriter final {
public:
    BmpRowWriter(QIODevice* device, qint64 width, qint64 height);

    // Writes row, width 0xffRRGGBB words whose alpha byte is ignored; after the last of
    // height rows the file is complete.
    Status write_row(const QRgb* row);

private:
    Status _write_header();

    QIODevice* _device;
    qint64 _width;
    qint64 _height;
    qint64 _stride;
    qint64 _rows_written = 0;
    std::vector<uchar> _block; // rows _block_first on, bottom row first, as they lie in the file
    qint64 _block_first = 0;
    qint64 _block_rows = 0;
};

} // namespace quenvale
