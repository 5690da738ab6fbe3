// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "status.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace quenvale {

// Reads an uncompressed 24- or 32-bit BMP row by row, a block of rows at a time. Rows stored
// bottom up are reached by seeking, so they still come out top to bottom.
class BmpRowReader final : public RowReader {
public:
    // Opens the BMP at path: fails for a damaged header or pixel data too short for it,
    // succeeds with *reader left empty for any other depth or for compressed pixels.
    static Status open(const QString& path, std::unique_ptr<RowReader>* reader);

    Status read_row(QRgb* row) override;

private:
    explicit BmpRowReader(const QString& path);
    Status _start(bool* streamable);
    QString _failure(const QString& reason) const;

    QFile _file;
    QString _shown;
    qint64 _pixels_offset = 0;
    qint64 _stride = 0;
    int _bytes_per_pixel = 0;
    bool _bottom_up = false;
    qint64 _next_row = 0;
    std::vector<uchar> _block; // rows _block_first on, as they lie in the file
    qint64 _block_first = 0;
    qint64 _block_rows = 0;
};

} // namespace quenvale
