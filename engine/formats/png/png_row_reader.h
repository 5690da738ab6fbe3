// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "formats/png/png_interlaced_rows.h"
#include "formats/png/png_pixel_stream.h"
#include "formats/png/png_row_writer.h"
#include "status.h"

#include <QFile>
#include <QRgb>
#include <QString>

#include <memory>
#include <vector>

struct spng_ctx;

namespace quenvale {

// Reads a PNG row by row through libspng, which holds a row or two of it; an interlaced one a
// band of rows at a time (PngInterlacedRows).
class PngRowReader final : public RowReader {
public:
    // Opens the PNG at path: fails for a damaged header, succeeds with *reader left empty for
    // 16-bit RGB with a colour key.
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
    PngPixelForm _form;
    std::vector<QRgb> _palette; // palette pictures only
    std::vector<uchar> _stored; // the row as stored
    std::unique_ptr<PngInterlacedRows> _interlaced;
};

} // namespace quenvale
