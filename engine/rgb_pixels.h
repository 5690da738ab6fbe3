// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QtGlobal>

namespace quenvale {

// The pixels of an image held as 32-bit 0xAARRGGBB values (Qt's RGB32, or ARGB32 whose
// alpha is left out of every use), seen in place, in raster order. Rows may carry padding,
// so each row is reached through row().
struct RgbPixels {
    uchar* data = nullptr;
    qsizetype bytes_per_line = 0;
    qsizetype width = 0;
    qsizetype height = 0;

    QRgb* row(qsizetype y) const { return reinterpret_cast<QRgb*>(data + y * bytes_per_line); }
    qint64 count() const { return qint64(width) * height; }
};

} // namespace quenvale
