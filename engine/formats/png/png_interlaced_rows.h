// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/png/png_pixel_stream.h"
#include "status.h"

#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <vector>

struct spng_ctx;

namespace quenvale {

// An interlaced PNG's rows as stored (unfiltered, packed as the file packs them), top to bottom.
// Its seven passes each hold a share of every part of the picture, so the file is decoded once
// and each pass's scanlines are written in turn to a temporary file; rows are then put together
// a band at a time from the run of each pass's scanlines that falls in the band. A band holds up
// to BAND_BYTES of rows, which keeps memory bounded whatever the picture's size; the temporary
// file, as large as the picture's stored rows, is removed once the last row is handed out or on
// a failure.
class PngInterlacedRows final {
public:
    static constexpr qint64 BAND_BYTES = qint64(32) << 20;

    // path is decoded on the first call to next_row; shown names it in failures. pixel_bits is a
    // stored pixel's size; a band holds as many rows as fit in band_bytes, one at least.
    PngInterlacedRows(const QString& path, const QString& shown, qint64 width, qint64 height, int pixel_bits,
                      qint64 band_bytes = BAND_BYTES);
    ~PngInterlacedRows();
    PngInterlacedRows(const PngInterlacedRows&) = delete;
    PngInterlacedRows& operator=(const PngInterlacedRows&) = delete;

    // A stored row's size.
    qint64 row_bytes() const { return _row_bytes; }

    // The next row, row_bytes() of it, valid until the next call; called at most height times.
    Status next_row(const uchar** row);

private:
    static constexpr int PASSES = 7;

    Status _spill_passes();
    Status _decode_passes(spng_ctx* context);
    Status _read_band();
    Status _end(spng_ctx* context) const;
    void _place(int pass, uchar* row) const; // the pixels of the scanline of pass into row
    QString _failure(int code) const;
    QString _spill_failure(const QString& what) const;

    QFile _file;
    QString _shown;
    qint64 _width;
    qint64 _height;
    int _pixel_bits;
    qint64 _row_bytes;
    qint64 _band_rows;
    qint64 _band_start = 0;              // the band's first row
    qint64 _band_end = 0;                // the row after its last
    qint64 _next = 0;                    // the row next handed out
    qint64 _pass_start[PASSES + 1] = {}; // where each pass's scanlines start in the spill; the last, its size
    std::unique_ptr<QTemporaryFile> _spill;
    std::vector<uchar> _band;
    std::vector<uchar> _scanline; // a pass's scanline as decoded
};

} // namespace quenvale
