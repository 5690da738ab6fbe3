#pragma once

#include <QtGlobal>

// The pixels of an 8-bit RGB image in raster order, seen in place: three bytes (red,
// green, blue) per pixel, rows top to bottom. Rows may carry padding beyond 3 × width
// bytes, so each row is reached through row().
struct RgbPixels {
    uchar* data = nullptr;
    qsizetype bytes_per_line = 0;
    qsizetype width = 0;
    qsizetype height = 0;

    uchar* row(qsizetype y) const { return data + y * bytes_per_line; }
    qint64 count() const { return qint64(width) * height; }
};
