// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "status.h"

#include <QFile>
#include <QString>

#include <array>
#include <memory>
#include <vector>

struct GifFileType;

namespace quenvale {

// Reads a GIF's first frame row by row through giflib, drawn on the logical screen as the
// whole-picture loader draws it: the background colour around the frame, transparency dropped. An
// interlaced frame stores its rows in four passes, so it is gathered a band of rows at a time, each
// band from the file read again from its start; the band holds colour indices, a byte a pixel.
class GifRowReader final : public RowReader {
public:
    static constexpr qint64 BAND_BYTES = qint64(32) << 20;

    // Opens the GIF at path, with the checks and texts of the whole-picture loader for its header;
    // succeeds with *reader left empty for the forms that loader draws in ways of its own, once their
    // frame has been found whole.
    // band_bytes bounds a band of an interlaced frame.
    static Status open(const QString& path, std::unique_ptr<RowReader>* reader, qint64 band_bytes = BAND_BYTES);
    ~GifRowReader() override;

    Status read_row(QRgb* row) override;

private:
    explicit GifRowReader(const QString& path);
    Status _start(qint64 band_bytes, bool* whole_picture);
    Status _open_frame(); // a new decoding, up to the first frame's pixels
    Status _check_whole_frame();
    Status _read_band();
    Status _next_line(uchar* line);
    QString _failure(int code) const;

    QFile _file;
    QString _shown;
    GifFileType* _gif = nullptr;
    std::array<QRgb, 256> _colours{};
    QRgb _background = 0; // the screen around the frame
    qint64 _left = 0;
    qint64 _top = 0;
    qint64 _frame_width = 0;
    qint64 _frame_height = 0;
    bool _interlaced = false;
    qint64 _next = 0; // the screen row next handed out
    // Interlaced frames: the band of frame rows held, and how many rows a band takes.
    qint64 _band_rows = 1;
    qint64 _band_start = 0;
    qint64 _band_end = 0;
    std::vector<uchar> _band;
    std::vector<uchar> _line;
};

} // namespace quenvale
