// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QRgb>
#include <QtGlobal>

namespace quenvale {

// A picture handed out one row at a time, top to bottom, as 0xffRRGGBB words: alpha is
// dropped without blending, grey and palette pixels are expanded and 16-bit channels are
// reduced exactly as the whole-picture loader reduces them, so both give the same values.
class RowReader {
public:
    virtual ~RowReader() = default;
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    qint64 width() const { return _width; }
    qint64 height() const { return _height; }

    // Fills row with the next row's width() pixels; called at most height() times. Fails on
    // damaged data and on pixel data that ends early.
    virtual Status read_row(QRgb* row) = 0;

protected:
    RowReader() = default;
    qint64 _width = 0;
    qint64 _height = 0;
};

} // namespace quenvale
