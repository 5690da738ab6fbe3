// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/tiff/tiff_pixel_decoder.h"

#include "files/file_io.h"
#include "formats/picture/declared_pixels_check.h"
#include "formats/picture/image_width.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <limits>

namespace quenvale {

namespace {

// The largest stored size of any strip or tile, read from the directory alone.
qint64 largest_stored_chunk(TIFF* tiff) {
    const uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    qint64 largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max(largest, qint64(TIFFGetStrileByteCount(tiff, i)));
    return largest;
}

} // namespace

TiffPixelDecoder::TiffPixelDecoder(const QString& path) : _file(path), _shown(QDir::toNativeSeparators(path)) {}

TiffPixelDecoder::~TiffPixelDecoder() = default;

Status TiffPixelDecoder::open(const QString& path, std::unique_ptr<TiffPixelDecoder>* decoder) {
    std::unique_ptr<TiffPixelDecoder> tiff(new TiffPixelDecoder(path));
    bool other_form = false;
    if (Status status = tiff->_open(&other_form); !status.ok())
        return status;
    if (!other_form)
        *decoder = std::move(tiff);
    return {};
}

Status TiffPixelDecoder::_failure() const {
    return QStringLiteral("Cannot read image ") + _shown + QStringLiteral(": ") + _handle->failure();
}

Status TiffPixelDecoder::_open(bool* other_form) {
    if (Status status = open_regular_file(_file.fileName(), &_file); !status.ok())
        return status;
    if (Status status = TiffHandle::open(&_file, "r", MEMORY_BUDGET, &_handle); !status.ok())
        return QStringLiteral("Cannot read image ") + _shown + QStringLiteral(": ") + status.error();
    TIFF* tiff = _handle->tiff();
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return _failure();
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    _width = width;
    _height = height;
    if (_width == 0 || _height == 0)
        return QStringLiteral("Cannot read image %1: its header declares %2 × %3 pixels.")
            .arg(_shown)
            .arg(_width)
            .arg(_height);
    if (Status status = check_image_width(_shown, _width, _height); !status.ok())
        return status;
    // Below a million pixels wide and 2^32 high, the pixels fit; with the samples they may not.
    const qint64 pixels = _width * _height;
    const qint64 per_pixel = std::max<qint64>(samples, 1);
    const qint64 values = pixels > std::numeric_limits<qint64>::max() / per_pixel ? std::numeric_limits<qint64>::max()
                                                                                  : pixels * per_pixel;
    if (Status status = check_pixel_values(_shown, values, _file.size()); !status.ok())
        return status;
    _samples = samples;
    if (!_take_form()) {
        *other_form = true;
        return {};
    }
    _row_bytes = qint64(TIFFScanlineSize64(tiff));
    if (_row_bytes <= 0)
        return _failure();
    _tiled = TIFFIsTiled(tiff);
    qint64 held = largest_stored_chunk(tiff);
    if (_tiled) {
        uint32_t tile_width = 0;
        uint32_t tile_height = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_height);
        _tile_width = tile_width;
        _tile_height = tile_height;
        const qint64 tile_bytes = qint64(TIFFTileSize64(tiff));
        if (_tile_width <= 0 || _tile_height <= 0 || tile_bytes <= 0)
            return _failure();
        // Tiles must start on whole bytes to be copied side by side; the standard's multiples of 16 do.
        if (_tile_width * _samples * _bits % 8 != 0) {
            *other_form = true;
            return {};
        }
        // A row of tiles, padded to whole tiles on the right, and the tile being copied into it.
        const qint64 across = (_width + _tile_width - 1) / _tile_width;
        held = std::max(held, tile_bytes * (across + 1));
    }
    // Larger pieces would not fit in a job's memory here; the loader takes what it can.
    if (held > MEMORY_BUDGET) {
        *other_form = true;
        return {};
    }
    if (_tiled) {
        _tile.resize(size_t(TIFFTileSize64(tiff)));
        _tile_rows.resize(size_t(_row_bytes * _tile_height));
    }
    return {};
}

bool TiffPixelDecoder::_take_form() {
    TIFF* tiff = _handle->tiff();
    uint16_t bits = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sample_format = SAMPLEFORMAT_UINT;
    uint16_t photometric = 0;
    uint16_t extra_count = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sample_format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    if (sample_format != SAMPLEFORMAT_UINT || (_samples > 1 && planar != PLANARCONFIG_CONTIG))
        return false;
    _bits = bits;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    _inverted = photometric == PHOTOMETRIC_MINISWHITE;
    if (grey && _samples == 1) {
        if (bits == 1)
            _form = TiffForm::bilevel;
        else if (bits == 8)
            _form = TiffForm::grey8;
        else if (bits == 16 && !_inverted)
            _form = TiffForm::grey16;
        else
            return false;
        return true;
    }
    if (photometric == PHOTOMETRIC_PALETTE && _samples == 1 && bits == 8) {
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
            return false;
        _palette.resize(256);
        for (int i = 0; i < 256; ++i)
            _palette[size_t(i)] = qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
        _form = TiffForm::palette8;
        return true;
    }
    if (photometric != PHOTOMETRIC_RGB || (bits != 8 && bits != 16))
        return false;
    if (_samples == 3 && extra_count == 0) {
        _form = bits == 8 ? TiffForm::rgb8 : TiffForm::rgb16;
        return true;
    }
    if (_samples != 4 || extra_count != 1)
        return false;
    _alpha = extra[0] == EXTRASAMPLE_UNASSALPHA   ? TiffAlpha::unassociated
             : extra[0] == EXTRASAMPLE_ASSOCALPHA ? TiffAlpha::premultiplied
                                                  : TiffAlpha::unspecified;
    if (bits == 16 && _alpha != TiffAlpha::unassociated)
        return false;
    _form = bits == 8 ? TiffForm::rgba8 : TiffForm::rgba16;
    return true;
}

Status TiffPixelDecoder::_read_tile_row() {
    TIFF* tiff = _handle->tiff();
    const qint64 pixel_bits = qint64(_samples) * _bits;
    const qint64 tile_row_bytes = qint64(TIFFTileRowSize64(tiff));
    for (qint64 x = 0; x < _width; x += _tile_width) {
        if (TIFFReadTile(tiff, _tile.data(), uint32_t(x), uint32_t(_next_row), 0, 0) < 0)
            return _failure();
        const qint64 at = x * pixel_bits / 8;
        const qint64 bytes = std::min(tile_row_bytes, _row_bytes - at);
        for (qint64 r = 0; r < _tile_height; ++r)
            std::memcpy(_tile_rows.data() + r * _row_bytes + at, _tile.data() + r * tile_row_bytes, size_t(bytes));
    }
    return {};
}

Status TiffPixelDecoder::read_row(uchar* stored) {
    if (!_tiled) {
        if (TIFFReadScanline(_handle->tiff(), stored, uint32_t(_next_row++), 0) < 0)
            return _failure();
        return {};
    }
    const qint64 in_tile = _next_row % _tile_height;
    if (in_tile == 0) {
        if (Status status = _read_tile_row(); !status.ok())
            return status;
    }
    std::memcpy(stored, _tile_rows.data() + in_tile * _row_bytes, size_t(_row_bytes));
    ++_next_row;
    return {};
}

} // namespace quenvale
