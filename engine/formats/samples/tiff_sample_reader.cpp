// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/samples/tiff_sample_reader.h"

#include "formats/samples/refused_carrier.h"

#include <QDir>

namespace quenvale {

TiffSampleReader::TiffSampleReader(std::unique_ptr<TiffPixelDecoder> decoder)
    : _decoder(std::move(decoder)), _stored(size_t(_decoder->row_bytes())) {
    _own_format = "tiff";
    const TiffForm form = _decoder->form();
    const bool grey = form == TiffForm::grey8 || form == TiffForm::grey16;
    const bool wide = form == TiffForm::grey16 || form == TiffForm::rgb16 || form == TiffForm::rgba16;
    _layout.rows = _decoder->height();
    _layout.channels = grey ? 1 : 3;
    _layout.row_elements = _decoder->width() * _layout.channels;
    _layout.depth = wide ? 16 : 8;
    _layout.alpha = form == TiffForm::rgba8 || form == TiffForm::rgba16 ||
                    (form == TiffForm::converted && _decoder->converted_alpha());
    _layout.max_value = wide ? 65535 : 255;
    if (_layout.alpha)
        _alpha.resize(size_t(_decoder->width()));
    if (form == TiffForm::rgba8)
        _alpha_row.emplace(_decoder->width(), _decoder->alpha());
}

Status TiffSampleReader::open(const QString& path, std::unique_ptr<SampleReader>* reader) {
    std::unique_ptr<TiffPixelDecoder> decoder;
    if (Status status = TiffPixelDecoder::open(path, &decoder); !status.ok() || !decoder)
        return status;
    const TiffForm form = decoder->form();
    if (form == TiffForm::bilevel || form == TiffForm::palette8 || (form == TiffForm::grey8 && decoder->inverted()))
        return refused_carrier(QDir::toNativeSeparators(path),
                               QStringLiteral("its colours come from a palette, which need not hold a colour one step "
                                              "from each of its own"));
    reader->reset(new TiffSampleReader(std::move(decoder)));
    return {};
}

Status TiffSampleReader::read_row(quint16* elements) {
    if (Status status = _decoder->read_row(_stored.data()); !status.ok())
        return status;
    const qint64 width = _decoder->width();
    const uchar* p = _stored.data();
    const auto* wide = reinterpret_cast<const quint16*>(p);
    switch (_decoder->form()) {
    case TiffForm::grey8:
    case TiffForm::rgb8:
        for (qint64 i = 0; i < _layout.row_elements; ++i)
            elements[i] = p[i];
        break;
    case TiffForm::grey16:
    case TiffForm::rgb16:
        for (qint64 i = 0; i < _layout.row_elements; ++i)
            elements[i] = wide[i];
        break;
    case TiffForm::rgba8: {
        // Straight colours, as the whole-picture path takes them.
        const QImage straight = _alpha_row->converted(p, QImage::Format_ARGB32);
        const auto* pixels = reinterpret_cast<const QRgb*>(straight.constScanLine(0));
        for (qint64 x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            *elements++ = quint16(qRed(pixel));
            *elements++ = quint16(qGreen(pixel));
            *elements++ = quint16(qBlue(pixel));
            _alpha[size_t(x)] = quint16(qAlpha(pixel));
        }
        break;
    }
    case TiffForm::rgba16:
        for (qint64 x = 0; x < width; ++x, wide += 4) {
            *elements++ = wide[0];
            *elements++ = wide[1];
            *elements++ = wide[2];
            _alpha[size_t(x)] = wide[3];
        }
        break;
    case TiffForm::converted: {
        const auto* pixel = reinterpret_cast<const quint32*>(p);
        for (qint64 x = 0; x < width; ++x) {
            *elements++ = quint16(TIFFGetR(pixel[x]));
            *elements++ = quint16(TIFFGetG(pixel[x]));
            *elements++ = quint16(TIFFGetB(pixel[x]));
            if (_layout.alpha)
                _alpha[size_t(x)] = quint16(TIFFGetA(pixel[x]));
        }
        break;
    }
    default:
        break;
    }
    return {};
}

} // namespace quenvale
