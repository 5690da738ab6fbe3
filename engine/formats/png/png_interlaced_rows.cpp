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

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

} // namespace

PngInterlacedRows::PngInterlacedRows(const QString& path, const QString& shown, qint64 height, qint64 row_bytes,
                                     qint64 band_bytes)
    : _file(path), _shown(shown), _height(height), _row_bytes(row_bytes),
      _band_rows(std::max<qint64>(band_bytes / std::max<qint64>(row_bytes, 1), 1)) {}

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
    _elsewhere.resize(size_t(_row_bytes));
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
        uchar* out =
            y >= _band_start && y < band_end ? _band.data() + (y - _band_start) * _row_bytes : _elsewhere.data();
        const int code = spng_decode_row(context.get(), out, size_t(_row_bytes));
        if (code == SPNG_EOI)
            return _end(context.get());
        if (code != 0)
            return _failure(code);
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
