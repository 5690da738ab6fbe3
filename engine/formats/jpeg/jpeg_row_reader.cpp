// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/jpeg/jpeg_row_reader.h"

namespace quenvale {

JpegRowReader::JpegRowReader(std::unique_ptr<JpegPixelDecoder> decoder) : _decoder(std::move(decoder)) {
    _width = _decoder->width();
    _height = _decoder->height();
}

Status JpegRowReader::open(const QString& path, std::unique_ptr<RowReader>* reader) {
    std::unique_ptr<JpegPixelDecoder> decoder;
    if (Status status = JpegPixelDecoder::open(path, &decoder); !status.ok())
        return status;
    reader->reset(new JpegRowReader(std::move(decoder)));
    return {};
}

Status JpegRowReader::read_row(QRgb* row) {
    // Decoded into the row itself, which has room for four bytes a pixel, then widened in place:
    // from the end for grey and RGB, whose pixels are narrower, so that no byte is overwritten
    // before it is read.
    auto* bytes = reinterpret_cast<uchar*>(row);
    if (Status status = _decoder->read_row(bytes); !status.ok())
        return status;
    switch (_decoder->colours()) {
    case JpegPixelDecoder::Colours::grey:
        for (qint64 x = _width - 1; x >= 0; --x)
            row[x] = qRgb(bytes[x], bytes[x], bytes[x]);
        break;
    case JpegPixelDecoder::Colours::rgb:
        for (qint64 x = _width - 1; x >= 0; --x) {
            const uchar* p = bytes + 3 * x;
            row[x] = qRgb(p[0], p[1], p[2]);
        }
        break;
    case JpegPixelDecoder::Colours::cmyk:
        for (qint64 x = 0; x < _width; ++x)
            row[x] = JpegPixelDecoder::cmyk_to_rgb(bytes + 4 * x);
        break;
    }
    return {};
}

} // namespace quenvale
