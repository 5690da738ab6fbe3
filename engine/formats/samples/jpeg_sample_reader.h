// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/jpeg/jpeg_pixel_decoder.h"
#include "formats/samples/sample_rows.h"

#include <QString>

#include <memory>
#include <vector>

namespace quenvale {

// Reads a JPEG's decoded pixels row by row: grey as 8-bit grey, colour (CMYK turned into RGB) as
// 8-bit RGB. Its own format is PNG, since saving as JPEG again would undo the changes.
class JpegSampleReader final : public SampleReader {
public:
    // Reads the header alone; the pixels are decoded from the first row on.
    static Status open(const QString& path, std::unique_ptr<SampleReader>* reader);

    Status read_row(quint16* elements) override;

private:
    explicit JpegSampleReader(std::unique_ptr<JpegPixelDecoder> decoder);

    std::unique_ptr<JpegPixelDecoder> _decoder;
    std::vector<uchar> _decoded;
};

} // namespace quenvale
