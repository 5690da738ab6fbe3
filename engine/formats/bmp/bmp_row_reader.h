// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/bmp/bmp_converted_rows.h"
#include "formats/bmp/bmp_stored_rows.h"
#include "formats/picture/row_reader.h"
#include "status.h"

#include <QString>

#include <memory>

namespace quenvale {

// Reads a BMP row by row, top to bottom: 24- and 32-bit colour as stored, the other forms Qt's
// loader reads (palette, run-length coded, colour masks) converted as it converts them.
class BmpRowReader final : public RowReader {
public:
    // Opens the BMP at path: fails for a damaged header or pixel data too short for it,
    // succeeds with *reader left empty for a form Qt's loader does not read either (or the old
    // OS/2 header, which is read whole).
    static Status open(const QString& path, std::unique_ptr<RowReader>* reader);

    Status read_row(QRgb* row) override;

private:
    explicit BmpRowReader(const QString& path);

    BmpStoredRows _rows;
    std::unique_ptr<BmpConvertedRows> _converted; // the forms other than 24- and 32-bit colour
};

} // namespace quenvale
