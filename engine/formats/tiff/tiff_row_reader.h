// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "formats/tiff/tiff_alpha_row.h"
#include "formats/tiff/tiff_pixel_decoder.h"
#include "status.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quenvale {

// Reads a TIFF row by row as 0xffRRGGBB words, each stored form converted as the whole-picture
// loader converts it.
class TiffRowReader final : public RowReader {
public:
    // Succeeds with *reader left empty for a TIFF the decoder leaves to the loader.
    static Status open(const QString& path, std::unique_ptr<RowReader>* reader);

    Status read_row(QRgb* row) override;

private:
    explicit TiffRowReader(std::unique_ptr<TiffPixelDecoder> decoder);

    std::unique_ptr<TiffPixelDecoder> _decoder;
    std::vector<uchar> _stored;
    std::optional<TiffAlphaRow> _alpha_row; // 8-bit RGBA only
};

} // namespace quenvale
