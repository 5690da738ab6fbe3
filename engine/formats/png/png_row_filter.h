// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QtGlobal>

#include <vector>

namespace quenvale {

// Turns rows of 0xffRRGGBB words into PNG scanlines of 8-bit RGB, each led by the filter
// whose bytes have the least sum of absolute values (as signed bytes): the choice libpng
// makes, and the one that lets deflate find most in a photograph. Built with -O3, which
// vectorises its loops several times over. The five filters are only summed; the chosen one is
// then written out, so a row costs ten bytes a pixel: the row, the one before it and the scanline.
class PngRowFilter final {
public:
    explicit PngRowFilter(qsizetype width);

    // The scanline of row, scanline_size() bytes, valid until the next call. Rows come top to bottom.
    const uchar* filter(const QRgb* row);
    qsizetype scanline_size() const { return 1 + _length; }

private:
    qsizetype _length;
    // Raw rows behind three zero bytes, so the left neighbour of every byte can be read.
    std::vector<uchar> _previous;
    std::vector<uchar> _current;
    std::vector<uchar> _scanline;
};

} // namespace quenvale
