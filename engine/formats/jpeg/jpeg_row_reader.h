// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/jpeg/jpeg_pixel_decoder.h"
#include "formats/picture/row_reader.h"
#include "status.h"

#include <QString>

#include <memory>

namespace quenvale {

// Reads a JPEG row by row as 0xffRRGGBB words: grey expanded, CMYK turned into RGB as the
// whole-picture loader turns it.
class JpegRowReader final : public RowReader {
public:
    static Status open(const QString& path, std::unique_ptr<RowReader>* reader);

    Status read_row(QRgb* row) override;

private:
    explicit JpegRowReader(std::unique_ptr<JpegPixelDecoder> decoder);

    std::unique_ptr<JpegPixelDecoder> _decoder;
};

} // namespace quenvale
