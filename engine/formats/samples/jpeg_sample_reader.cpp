// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/samples/jpeg_sample_reader.h"

namespace quenvale {

JpegSampleReader::JpegSampleReader(std::unique_ptr<JpegPixelDecoder> decoder) : _decoder(std::move(decoder)) {
    _own_format = "png";
    _layout.rows = _decoder->height();
    _layout.channels = _decoder->colours() == JpegPixelDecoder::Colours::grey ? 1 : 3;
    _layout.row_elements = _decoder->width() * _layout.channels;
}

Status JpegSampleReader::open(const QString& path, std::unique_ptr<SampleReader>* reader) {
    std::unique_ptr<JpegPixelDecoder> decoder;
    if (Status status = JpegPixelDecoder::open(path, &decoder); !status.ok())
        return status;
    reader->reset(new JpegSampleReader(std::move(decoder)));
    return {};
}

Status JpegSampleReader::read_row(quint16* elements) {
    if (_decoded.empty())
        _decoded.resize(size_t(_decoder->width() * _decoder->pixel_bytes()));
    if (Status status = _decoder->read_row(_decoded.data()); !status.ok())
        return status;
    const uchar* p = _decoded.data();
    if (_decoder->colours() != JpegPixelDecoder::Colours::cmyk) {
        for (qint64 i = 0; i < _layout.row_elements; ++i)
            elements[i] = p[i];
        return {};
    }
    for (qint64 x = 0; x < _decoder->width(); ++x, p += 4) {
        const QRgb pixel = JpegPixelDecoder::cmyk_to_rgb(p);
        *elements++ = quint16(qRed(pixel));
        *elements++ = quint16(qGreen(pixel));
        *elements++ = quint16(qBlue(pixel));
    }
    return {};
}

} // namespace quenvale
