// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "formats/png/png_pixel_stream.h"
#include "status.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

struct spng_ctx;

namespace quenvale {

// Reads a non-interlaced PNG row by row through libspng, which holds a row or two of it.
class PngRowReader final : public RowReader {
public:
    // Opens the PNG at path: fails for a damaged header, succeeds with *reader left empty for
    // an interlaced picture, whose rows do not come in order, and for 16-bit RGB with a
    // colour key.
    static Status open(const QString& path, std::unique_ptr<RowReader>* reader);
    ~PngRowReader() override;

    Status read_row(QRgb* row) override;

private:
    explicit PngRowReader(const QString& path);
    Status _start(bool* whole_picture);
    QString _failure(int code) const;

    QFile _file;
    PngPixelStream _stream{&_file};
    QString _shown;
    spng_ctx* _context = nullptr;
    bool _sixteen_bit = false;
    std::vector<uchar> _decoded; // 16-bit rows only
};

} // namespace quenvale
