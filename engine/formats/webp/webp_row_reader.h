// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "status.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace quenvale {

// Reads a still WebP a band of rows at a time through libwebp's incremental decoder, fed from the
// file a piece at a time. libwebp writes only to a buffer as large as its output, so each band
// is decoded on its own, cropped from the file read again from its start: memory holds a band
// whatever the height, at the price of decoding the upper part of the picture once for each band.
// A lossless WebP is the exception: libwebp keeps all of its pixels while it decodes one, so one
// of more than MAX_LOSSLESS_PIXELS is refused.
class WebpRowReader final : public RowReader {
public:
    // libwebp's own copy of a lossless picture takes four bytes a pixel: 200 MB at this size, which
    // leaves in the photos of today's cameras and keeps out a few kilobytes declaring a quarter of
    // a billion pixels.
    static constexpr qint64 MAX_LOSSLESS_PIXELS = 50'000'000;
    static constexpr qint64 BAND_BYTES = qint64(16) << 20;

    // Opens the WebP at path: fails for a damaged header or a refused size, succeeds with *reader
    // left empty for an animation, which the whole-picture loader composes. band_bytes bounds a band.
    static Status open(const QString& path, std::unique_ptr<RowReader>* reader, qint64 band_bytes = BAND_BYTES);

    // For a WebP about to be decoded whole through Qt (by the hidden form, or an animation): fails
    // for a damaged header, or one of more pixels than libwebp may hold whole, lossy or not.
    static Status check_whole_size(const QString& path);

    Status read_row(QRgb* row) override;

private:
    explicit WebpRowReader(const QString& path);
    Status _start(bool* animation, qint64 band_bytes);
    Status _read_band();
    QString _failure(int code) const;

    QFile _file;
    QString _shown;
    bool _lossy = true;
    qint64 _band_rows = 1;
    qint64 _next = 0;       // the row next handed out
    qint64 _band_end = 0;   // the row after the band's last
    qint64 _band_first = 0; // the band buffer's first row, a little above the band's for a lossy picture
    std::vector<QRgb> _band;
    std::vector<uchar> _piece;
};

} // namespace quenvale
