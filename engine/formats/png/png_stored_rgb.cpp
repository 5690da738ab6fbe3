// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png/png_stored_rgb.h"

#include <QtEndian>

namespace quenvale {

namespace {

// Grey of fewer bits than 8 (or a palette index): the value of pixel x, packed from a byte's high bits.
inline uint packed_value(const uchar* stored, qint64 x, int depth) {
    const qint64 bit = x * depth;
    return (stored[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
}

inline uint wide_to_8(const uchar* p) {
    return reduce_to_8_bits(qFromBigEndian<quint16>(p));
}

} // namespace

void png_stored_to_rgb(const uchar* stored, qint64 width, PngPixelForm form, const QRgb* palette, QRgb* row) {
    const int depth = form.depth;
    switch (form.colour_type) {
    case 0: // grey
    case 4: // grey and alpha
        if (depth < 8) {
            const uint top = (1u << depth) - 1;
            for (qint64 x = 0; x < width; ++x) {
                const int grey = int(packed_value(stored, x, depth) * 255 / top);
                row[x] = qRgb(grey, grey, grey);
            }
        } else {
            const int step = (form.colour_type == 4 ? 2 : 1) * depth / 8;
            for (qint64 x = 0; x < width; ++x, stored += step) {
                const int grey = int(depth == 8 ? *stored : wide_to_8(stored));
                row[x] = qRgb(grey, grey, grey);
            }
        }
        return;
    case 3: // palette
        if (depth == 8) {
            for (qint64 x = 0; x < width; ++x)
                row[x] = palette[stored[x]];
        } else {
            for (qint64 x = 0; x < width; ++x)
                row[x] = palette[packed_value(stored, x, depth)];
        }
        return;
    default: { // RGB, RGBA
        const int step = (form.colour_type == 6 ? 4 : 3) * depth / 8;
        if (depth == 8) {
            for (qint64 x = 0; x < width; ++x, stored += step)
                row[x] = qRgb(stored[0], stored[1], stored[2]);
        } else {
            for (qint64 x = 0; x < width; ++x, stored += step)
                row[x] = qRgb(int(wide_to_8(stored)), int(wide_to_8(stored + 2)), int(wide_to_8(stored + 4)));
        }
        return;
    }
    }
}

} // namespace quenvale
