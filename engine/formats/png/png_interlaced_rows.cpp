// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png/png_interlaced_rows.h"

#include "cancellation.h"
#include "formats/png/png_failure.h"
#include "formats/png/start_png_reading.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quenvale {

namespace {

constexpr int LAST_PASS = 6;
// Where each pass's pixels lie: the first column and the step between columns.
constexpr int PASS_X[] = {0, 4, 0, 2, 0, 1, 0};
constexpr int PASS_STEP_X[] = {8, 8, 4, 4, 2, 2, 1};

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

} // namespace

PngInterlacedRows::PngInterlacedRows(const QString& path, const QString& shown, qint64 width, qint64 height,
                                     int pixel_bits, qint64 band_bytes)
    : _file(path), _shown(shown), _width(width), _height(height), _pixel_bits(pixel_bits),
      _row_bytes((width * pixel_bits + 7) / 8),
      _band_rows(std::max<qint64>(band_bytes / std::max<qint64>(_row_bytes, 1), 1)) {}

PngInterlacedRows::~PngInterlacedRows() = default;

Status PngInterlacedRows::next_row(const uchar** row) {
    if (_next == _band_end) {
        _band_start = _next;
        _band_end = std::min(_band_start + _band_rows, _height);
        if (Status status = _read_band(); !status.ok())
            return status;
    }
    *row = _band.data() + (_next - _band_start) * _row_bytes;
    ++_next;
    return {};
}

Status PngInterlacedRows::_read_band() {
    const qint64 band_end = _band_end;
    _band.assign(size_t((band_end - _band_start) * _row_bytes), 0);
    _scanline.resize(size_t(_row_bytes));
    if (!_file.isOpen() && !_file.open(QIODevice::ReadOnly))
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    if (!_file.seek(0))
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    PngPixelStream stream(&_file);
    spng_ctx* raw_context = nullptr;
    spng_ihdr header{};
    const int started = start_png_reading(&stream, &raw_context, &header);
    const std::unique_ptr<spng_ctx, ContextFree> context(raw_context);
    if (started != 0)
        return _failure(started);
    if (int code = spng_decode_image(context.get(), nullptr, 0, SPNG_FMT_RAW, SPNG_DECODE_PROGRESSIVE); code != 0)
        return _failure(code);
    for (;;) {
        // Every row, decoded for this band or not: a band may go through the whole file first.
        if (cancel_requested())
            return CANCELLED;
        spng_row_info info{};
        // The end may come without a last row when the last passes hold no pixels.
        if (int code = spng_get_row_info(context.get(), &info); code == SPNG_EOI)
            return _end(context.get());
        else if (code != 0)
            return _failure(code);
        const qint64 y = info.row_num;
        // The last pass holds the band's last rows; nothing after them lands in the band.
        if (info.pass == LAST_PASS && y >= band_end && band_end < _height)
            return {};
        // The pass's own scanline: only a row of the band has its pixels put in their places.
        const int code = spng_decode_scanline(context.get(), _scanline.data(), _scanline.size());
        if (code != 0 && code != SPNG_EOI)
            return _failure(code);
        if (y >= _band_start && y < band_end)
            _place(info.pass, _band.data() + (y - _band_start) * _row_bytes);
        if (code == SPNG_EOI)
            return _end(context.get());
    }
}

void PngInterlacedRows::_place(int pass, uchar* row) const {
    const qint64 first = PASS_X[pass];
    const qint64 step = PASS_STEP_X[pass];
    const qint64 count = _width > first ? (_width - first + step - 1) / step : 0;
    const uchar* in = _scanline.data();
    if (_pixel_bits >= 8) {
        const qint64 bytes = _pixel_bits / 8;
        for (qint64 k = 0; k < count; ++k)
            std::memcpy(row + (first + k * step) * bytes, in + k * bytes, size_t(bytes));
        return;
    }
    // Packed from each byte's high bits; the band starts zeroed and each pixel is placed once.
    const int bits = _pixel_bits;
    const uint mask = (1u << bits) - 1;
    for (qint64 k = 0; k < count; ++k) {
        const qint64 from = k * bits;
        const uint value = (in[from >> 3] >> (8 - bits - (from & 7))) & mask;
        const qint64 to = (first + k * step) * bits;
        row[to >> 3] = uchar(row[to >> 3] | (value << (8 - bits - (to & 7))));
    }
}

Status PngInterlacedRows::_end(spng_ctx* context) const {
    // After the last row, the rest of the pixel data and the chunks after it: a cut there fails as
    // it does in the whole-picture loader.
    if (int code = spng_decode_chunks(context); code != 0)
        return _failure(code);
    return {};
}

QString PngInterlacedRows::_failure(int code) const {
    return png_failure(code, _shown, _file);
}

} // namespace quenvale
