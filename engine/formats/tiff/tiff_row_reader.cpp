// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tiff/tiff_row_reader.h"

#include "formats/picture/reduce_to_8_bits.h"

namespace quenvale {

TiffRowReader::TiffRowReader(std::unique_ptr<TiffPixelDecoder> decoder)
    : _decoder(std::move(decoder)), _stored(size_t(_decoder->row_bytes())) {
    _width = _decoder->width();
    _height = _decoder->height();
    if (_decoder->form() == TiffForm::rgba8)
        _alpha_row.emplace(_width, _decoder->alpha());
}

Status TiffRowReader::open(const QString& path, std::unique_ptr<RowReader>* reader) {
    std::unique_ptr<TiffPixelDecoder> decoder;
    if (Status status = TiffPixelDecoder::open(path, &decoder); !status.ok() || !decoder)
        return status;
    reader->reset(new TiffRowReader(std::move(decoder)));
    return {};
}

Status TiffRowReader::read_row(QRgb* row) {
    if (Status status = _decoder->read_row(_stored.data()); !status.ok())
        return status;
    const uchar* p = _stored.data();
    const auto* wide = reinterpret_cast<const quint16*>(p);
    const bool inverted = _decoder->inverted();
    switch (_decoder->form()) {
    case TiffForm::bilevel:
        for (qint64 x = 0; x < _width; ++x) {
            const bool set = (p[x >> 3] >> (7 - (x & 7))) & 1;
            row[x] = set != inverted ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
        break;
    case TiffForm::grey8:
        for (qint64 x = 0; x < _width; ++x) {
            const int grey = inverted ? 255 - p[x] : p[x];
            row[x] = qRgb(grey, grey, grey);
        }
        break;
    case TiffForm::grey16:
        for (qint64 x = 0; x < _width; ++x) {
            const int grey = int(reduce_to_8_bits(wide[x]));
            row[x] = qRgb(grey, grey, grey);
        }
        break;
    case TiffForm::palette8:
        for (qint64 x = 0; x < _width; ++x)
            row[x] = _decoder->palette()[p[x]];
        break;
    case TiffForm::rgb8:
        for (qint64 x = 0; x < _width; ++x, p += 3)
            row[x] = qRgb(p[0], p[1], p[2]);
        break;
    case TiffForm::rgba8: {
        // Through 8-bit RGB, as the loader drops alpha.
        const QImage rgb = _alpha_row->converted(p, QImage::Format_RGB888);
        const uchar* q = rgb.constScanLine(0);
        for (qint64 x = 0; x < _width; ++x, q += 3)
            row[x] = qRgb(q[0], q[1], q[2]);
        break;
    }
    case TiffForm::converted: {
        const auto* pixel = reinterpret_cast<const quint32*>(p);
        for (qint64 x = 0; x < _width; ++x)
            row[x] = qRgb(int(TIFFGetR(pixel[x])), int(TIFFGetG(pixel[x])), int(TIFFGetB(pixel[x])));
        break;
    }
    case TiffForm::rgb16:
    case TiffForm::rgba16: {
        const int step = _decoder->form() == TiffForm::rgb16 ? 3 : 4;
        for (qint64 x = 0; x < _width; ++x, wide += step)
            row[x] =
                qRgb(int(reduce_to_8_bits(wide[0])), int(reduce_to_8_bits(wide[1])), int(reduce_to_8_bits(wide[2])));
        break;
    }
    }
    return {};
}

} // namespace quenvale
