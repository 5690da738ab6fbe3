// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png/png_row_filter.h"

#include <cstdlib>

namespace quenvale {

namespace {

constexpr qsizetype LEFT = 3; // bytes per pixel: the distance to the left neighbour
constexpr int FILTERS = 5;    // none, sub, up, average, Paeth

inline quint64 magnitude(uchar value) {
    return quint64(std::abs(int(static_cast<signed char>(value))));
}

inline uchar paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return uchar(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

} // namespace

PngRowFilter::PngRowFilter(qsizetype width)
    : _length(3 * width), _previous(LEFT + _length), _current(LEFT + _length), _candidates(FILTERS * (1 + _length)) {}

const uchar* PngRowFilter::filter(const QRgb* row) {
    const qsizetype n = _length;
    uchar* raw = _current.data() + LEFT;
    for (qsizetype x = 0; x < n / 3; ++x) {
        raw[3 * x] = uchar(qRed(row[x]));
        raw[3 * x + 1] = uchar(qGreen(row[x]));
        raw[3 * x + 2] = uchar(qBlue(row[x]));
    }
    const uchar* up = _previous.data() + LEFT;
    quint64 sums[FILTERS] = {};
    uchar* out[FILTERS];
    for (int f = 0; f < FILTERS; ++f) {
        out[f] = _candidates.data() + f * (1 + n);
        out[f][0] = uchar(f);
        ++out[f];
    }
    for (qsizetype i = 0; i < n; ++i) {
        out[0][i] = raw[i];
        sums[0] += magnitude(raw[i]);
    }
    for (qsizetype i = 0; i < n; ++i) {
        out[1][i] = uchar(raw[i] - raw[i - LEFT]);
        sums[1] += magnitude(out[1][i]);
    }
    for (qsizetype i = 0; i < n; ++i) {
        out[2][i] = uchar(raw[i] - up[i]);
        sums[2] += magnitude(out[2][i]);
    }
    for (qsizetype i = 0; i < n; ++i) {
        out[3][i] = uchar(raw[i] - ((raw[i - LEFT] + up[i]) >> 1));
        sums[3] += magnitude(out[3][i]);
    }
    for (qsizetype i = 0; i < n; ++i) {
        out[4][i] = uchar(raw[i] - paeth(raw[i - LEFT], up[i], up[i - LEFT]));
        sums[4] += magnitude(out[4][i]);
    }
    int best = 0;
    for (int f = 1; f < FILTERS; ++f) {
        if (sums[f] < sums[best])
            best = f;
    }
    _previous.swap(_current);
    return out[best] - 1;
}

} // namespace quenvale
