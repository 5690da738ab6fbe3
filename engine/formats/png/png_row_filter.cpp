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
    : _length(3 * width), _previous(LEFT + _length), _current(LEFT + _length), _scanline(1 + _length) {}

namespace {

// What each filter makes of byte i, from the raw row and the row above, both readable at i - LEFT.
inline uchar sub(const uchar* raw, const uchar*, qsizetype i) {
    return uchar(raw[i] - raw[i - LEFT]);
}
inline uchar up(const uchar* raw, const uchar* above, qsizetype i) {
    return uchar(raw[i] - above[i]);
}
inline uchar average(const uchar* raw, const uchar* above, qsizetype i) {
    return uchar(raw[i] - ((raw[i - LEFT] + above[i]) >> 1));
}
inline uchar paeth_of(const uchar* raw, const uchar* above, qsizetype i) {
    return uchar(raw[i] - paeth(raw[i - LEFT], above[i], above[i - LEFT]));
}

template <typename Filter> quint64 sum_of(Filter filter, const uchar* raw, const uchar* above, qsizetype n) {
    quint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += magnitude(filter(raw, above, i));
    return sum;
}

template <typename Filter>
void write_out(Filter filter, const uchar* raw, const uchar* above, qsizetype n, uchar* out) {
    for (qsizetype i = 0; i < n; ++i)
        out[i] = filter(raw, above, i);
}

} // namespace

const uchar* PngRowFilter::filter(const QRgb* row) {
    const qsizetype n = _length;
    uchar* raw = _current.data() + LEFT;
    for (qsizetype x = 0; x < n / 3; ++x) {
        raw[3 * x] = uchar(qRed(row[x]));
        raw[3 * x + 1] = uchar(qGreen(row[x]));
        raw[3 * x + 2] = uchar(qBlue(row[x]));
    }
    const uchar* above = _previous.data() + LEFT;
    const auto none = [](const uchar* r, const uchar*, qsizetype i) { return r[i]; };
    const quint64 sums[FILTERS] = {
        sum_of(none, raw, above, n),    sum_of(sub, raw, above, n),      sum_of(up, raw, above, n),
        sum_of(average, raw, above, n), sum_of(paeth_of, raw, above, n),
    };
    int best = 0;
    for (int f = 1; f < FILTERS; ++f) {
        if (sums[f] < sums[best])
            best = f;
    }
    _scanline[0] = uchar(best);
    uchar* out = _scanline.data() + 1;
    switch (best) {
    case 0:
        write_out(none, raw, above, n, out);
        break;
    case 1:
        write_out(sub, raw, above, n, out);
        break;
    case 2:
        write_out(up, raw, above, n, out);
        break;
    case 3:
        write_out(average, raw, above, n, out);
        break;
    default:
        write_out(paeth_of, raw, above, n, out);
        break;
    }
    _previous.swap(_current);
    return _scanline.data();
}

} // namespace quenvale
