// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png/png_row_reader.h"

#include "formats/picture/reduce_to_8_bits.h"
#include "formats/png/png_declared_size.h"
#include "formats/png/png_failure.h"
#include "formats/png/png_pixel_stream.h"
#include "formats/png/png_stored_rgb.h"
#include "formats/png/start_png_reading.h"

#include <QDir>

#include <spng.h>

namespace quenvale {

PngRowReader::PngRowReader(const QString& path) : _file(path), _shown(QDir::toNativeSeparators(path)) {}

PngRowReader::~PngRowReader() {
    spng_ctx_free(_context);
}

Status PngRowReader::open(const QString& path, std::unique_ptr<RowReader>* reader) {
    std::unique_ptr<PngRowReader> png(new PngRowReader(path));
    bool whole_picture = false;
    if (Status status = png->_start(&whole_picture); !status.ok())
        return status;
    if (!whole_picture)
        *reader = std::move(png);
    return {};
}

Status PngRowReader::_start(bool* whole_picture) {
    if (!_file.open(QIODevice::ReadOnly))
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    spng_ihdr header{};
    if (int code = start_png_reading(&_stream, &_context, &header); code != 0)
        return _failure(code);
    // Qt reads 16-bit RGB with a colour key into shifted channels; steg files written from
    // such a carrier hold the values Qt gives, so it stays with Qt.
    spng_trns key{};
    if (header.color_type == SPNG_COLOR_TYPE_TRUECOLOR && header.bit_depth == 16) {
        const int code = spng_get_trns(_context, &key);
        if (code == 0) {
            *whole_picture = true;
            return {};
        }
        if (code != SPNG_ECHUNKAVAIL)
            return _failure(code);
    }
    _width = header.width;
    _height = header.height;
    if (Status status = check_png_declared_size(_shown, _width, _height, _file.size()); !status.ok())
        return status;
    _form = {header.color_type, header.bit_depth};
    if (_form.colour_type == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        if (int code = spng_get_plte(_context, &plte); code != 0)
            return _failure(code);
        _palette.assign(256, qRgb(0, 0, 0));
        for (uint32_t i = 0; i < plte.n_entries && i < 256; ++i)
            _palette[i] = qRgb(plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue);
    }
    _stored.resize(size_t(_form.row_bytes(_width)));
    if (header.interlace_method != SPNG_INTERLACE_NONE) {
        // The header was all this reading was for: the rows come from the file read again.
        spng_ctx_free(_context);
        _context = nullptr;
        _interlaced = std::make_unique<PngInterlacedRows>(_file.fileName(), _shown, _width, _height,
                                                          _form.samples() * _form.depth);
        return {};
    }
    // Rows as stored, turned into words here: libspng's own conversion of a few-bit row is several
    // times slower than the decoding itself.
    if (int code = spng_decode_image(_context, nullptr, 0, SPNG_FMT_RAW, SPNG_DECODE_PROGRESSIVE); code != 0)
        return _failure(code);
    return {};
}

Status PngRowReader::read_row(QRgb* row) {
    const uchar* stored = _stored.data();
    if (_interlaced) {
        if (Status status = _interlaced->next_row(&stored); !status.ok())
            return status;
    } else {
        const int code = spng_decode_row(_context, _stored.data(), _stored.size());
        if (code != 0 && code != SPNG_EOI)
            return _failure(code);
        // After the last row, the end of the pixel data's chunk and the chunks after it: a cut
        // there fails here too, as it does in the whole-picture loader.
        if (code == SPNG_EOI) {
            if (int end = spng_decode_chunks(_context); end != 0)
                return _failure(end);
        }
    }
    png_stored_to_rgb(stored, _width, _form, _palette.data(), row);
    return {};
}

QString PngRowReader::_failure(int code) const {
    return png_failure(code, _shown, _file);
}

} // namespace quenvale
