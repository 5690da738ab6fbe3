// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "status.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace quenvale {

// Reads a still WebP a band of rows at a time through libwebp's incremental decoder, over the file
// mapped once: libwebp reads a mapped file where it lies, where pieces appended to it would be
// copied again each time its buffer grows. libwebp writes each row at its place in one buffer as
// large as its output, given when decoding starts, and one longer look at the file may finish any
// number of rows: so each band is cropped from a decoding of its own, the picture above it decoded
// again, which a lossy band of BAND_BYTES keeps rare. A lossless WebP is held whole by libwebp
// while it decodes (four bytes a pixel), so one of more than MAX_LOSSLESS_PIXELS is refused, and
// its rows take what libwebp's copy leaves of the memory that limit allows it: a picture of up to
// 25 megapixels is decoded once. An animation gives its first frame as Qt's loader composes it on
// the canvas (black where the frame leaves the canvas bare), the canvas held to the same size.
class WebpRowReader final : public RowReader {
public:
    // libwebp's own copy of a lossless picture takes four bytes a pixel: 200 MB at this size, which
    // leaves in the photos of today's cameras and keeps out a few kilobytes declaring a quarter of
    // a billion pixels.
    static constexpr qint64 MAX_LOSSLESS_PIXELS = 50'000'000;
    // A lossy picture's band: a 12-megapixel photo in one decoding, where 16 MB took three and a half.
    static constexpr qint64 BAND_BYTES = qint64(64) << 20;
    // BAND_BYTES for a lossy picture; for a lossless one what libwebp's copy leaves (see above).
    static constexpr qint64 CHOSEN_BAND = 0;

    // Opens the WebP at path: fails for a damaged header or a refused size. band_bytes bounds a band.
    static Status open(const QString& path, std::unique_ptr<RowReader>* reader, qint64 band_bytes = CHOSEN_BAND);

    // For a WebP about to be decoded whole through Qt (by the hidden form): fails for a damaged
    // header, or one of more pixels than libwebp may hold whole, lossy or not; tells an animation.
    static Status check_whole_size(const QString& path, bool* animation);

    Status read_row(QRgb* row) override;

private:
    explicit WebpRowReader(const QString& path);
    Status _start(qint64 band_bytes);
    Status _find_first_frame(bool canvas_alpha);
    Status _read_band();
    QString _failure(int code) const;

    QFile _file;
    const uchar* _bytes = nullptr; // the file, mapped
    qint64 _size = 0;
    QString _shown;
    bool _lossy = true;
    bool _animation = false;
    // The first frame's data in the file (all of it for a still picture) and its place on the canvas.
    qint64 _data_offset = 0;
    qint64 _data_size = 0;
    qint64 _frame_left = 0;
    qint64 _frame_top = 0;
    qint64 _frame_width = 0;
    qint64 _frame_height = 0;
    const uchar* _drawn = nullptr; // an animation with alpha: the colours Qt's painter leaves (drawn_frame_colours)
    qint64 _row = 0;               // the canvas row next handed out
    qint64 _band_rows = 1;
    qint64 _next = 0;       // the frame's row next handed out
    qint64 _band_end = 0;   // the row after the band's last
    qint64 _band_first = 0; // the band buffer's first row, a little above the band's for a lossy picture
    std::vector<QRgb> _band;
};

} // namespace quenvale
