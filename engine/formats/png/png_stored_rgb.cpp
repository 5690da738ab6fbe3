// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png/png_stored_rgb.h"

#include <QtEndian>

#include <algorithm>

namespace quenvale {

namespace {

// Values of fewer bits than 8, packed from a byte's high bits, each the colour colours gives it. A
// byte like the one before it (a flat area) copies the pixels already made.
void unpack(const uchar* stored, qint64 width, int depth, const QRgb* colours, QRgb* row) {
    const int per_byte = 8 / depth;
    const uint mask = (1u << depth) - 1;
    const qint64 whole_bytes = width / per_byte;
    for (qint64 i = 0; i < whole_bytes; ++i, row += per_byte) {
        if (i > 0 && stored[i] == stored[i - 1]) {
            std::copy(row - per_byte, row, row);
            continue;
        }
        for (int k = 0; k < per_byte; ++k)
            row[k] = colours[(stored[i] >> (8 - depth * (k + 1))) & mask];
    }
    for (int k = 0; k < width - whole_bytes * per_byte; ++k)
        row[k] = colours[(stored[whole_bytes] >> (8 - depth * (k + 1))) & mask];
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
            const int top = (1 << depth) - 1;
            QRgb greys[16];
            for (int v = 0; v <= top; ++v)
                greys[v] = qRgb(v * 255 / top, v * 255 / top, v * 255 / top);
            unpack(stored, width, depth, greys, row);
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
            unpack(stored, width, depth, palette, row);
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
