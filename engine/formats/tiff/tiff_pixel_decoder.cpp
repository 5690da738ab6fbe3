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

// Whether every strip or tile the directory names lies inside the file: the loader would make up
// the pixels of one past its end.
bool chunks_inside(TIFF* tiff, qint64 file_size) {
    const uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < count; ++i) {
        const qint64 offset = qint64(TIFFGetStrileOffset(tiff, i));
        const qint64 bytes = qint64(TIFFGetStrileByteCount(tiff, i));
        if (bytes > 0 && (offset < 0 || bytes < 0 || offset > file_size || bytes > file_size - offset))
            return false;
    }
    return true;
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
    if (!chunks_inside(tiff, _file.size()))
        return QStringLiteral("Cannot read image %1: the file ends before its pixel data does.").arg(_shown);
    _samples = samples;
    if (!_take_form()) {
        *other_form = true;
        return {};
    }
    const bool converted = _form == TiffForm::converted;
    _row_bytes = converted ? _width * 4 : qint64(TIFFScanlineSize64(tiff));
    if (_row_bytes <= 0)
        return _failure();
    _tiled = TIFFIsTiled(tiff);
    qint64 held = largest_stored_chunk(tiff);
    qint64 tile_bytes = 0;
    if (_tiled) {
        uint32_t tile_width = 0;
        uint32_t tile_height = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_height);
        _tile_width = tile_width;
        _tile_height = tile_height;
        const qint64 stored_tile = qint64(TIFFTileSize64(tiff));
        if (_tile_width <= 0 || _tile_height <= 0 || stored_tile <= 0)
            return _failure();
        // Tiles must start on whole bytes to be copied side by side; the standard's multiples of 16 do.
        if (!converted && _tile_width * _samples * _bits % 8 != 0) {
            *other_form = true;
            return {};
        }
        tile_bytes = converted ? _tile_width * _tile_height * 4 : stored_tile;
        // A row of tiles, padded to whole tiles on the right, and the tile being copied into it
        // (with, for a converted form, the tile as stored that libtiff converts from).
        const qint64 across = (_width + _tile_width - 1) / _tile_width;
        held = std::max(held, tile_bytes * (across + 1) + (converted ? stored_tile : 0));
        _block_height = _tile_height;
    } else if (converted) {
        uint32_t rows_per_strip = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
        _block_height = std::clamp<qint64>(rows_per_strip, 1, _height);
        // The strip's converted rows, and the strip as stored that libtiff converts from.
        held = std::max(held, _block_height * _row_bytes + qint64(TIFFStripSize64(tiff)) * _samples);
    }
    // Larger pieces would not fit in a job's memory here; the loader takes what it can.
    if (held > MEMORY_BUDGET) {
        *other_form = true;
        return {};
    }
    if (_tiled)
        _tile.resize(size_t(tile_bytes));
    if (_tiled || converted)
        _tile_rows.resize(size_t(_row_bytes * _block_height));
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
    if (sample_format != SAMPLEFORMAT_UINT)
        return false;
    _bits = bits;
    _inverted = photometric == PHOTOMETRIC_MINISWHITE;
    if (_samples > 1 && planar != PLANARCONFIG_CONTIG)
        return _take_converted_form(photometric, bits, planar);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    if (grey && _samples == 1) {
        if (bits == 1)
            _form = TiffForm::bilevel;
        else if (bits == 8)
            _form = TiffForm::grey8;
        else if (bits == 16 && !_inverted)
            _form = TiffForm::grey16;
        else
            return _take_converted_form(photometric, bits, planar);
        return true;
    }
    if (photometric == PHOTOMETRIC_PALETTE && _samples == 1 && bits != 8)
        return _take_converted_form(photometric, bits, planar);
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
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // libtiff's JPEG codec has libjpeg turn YCbCr into RGB, as its RGBA interface, and so the
    // loader, has it do.
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG && _samples == 3 && bits == 8 &&
        planar == PLANARCONFIG_CONTIG) {
        if (!TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return false;
        photometric = PHOTOMETRIC_RGB;
    }
    if (photometric != PHOTOMETRIC_RGB || (bits != 8 && bits != 16))
        return _take_converted_form(photometric, bits, planar);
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

// The forms whose pixels the loader takes from libtiff's RGBA interface as they come (YCbCr other
// than JPEG-compressed among them), found by
// trying each against it; any other (16-bit RGB in planes, 8-bit RGBA in planes, whose colours the
// loader premultiplies, and the rarer photometrics) stays with the loader.
bool TiffPixelDecoder::_take_converted_form(uint16_t photometric, uint16_t bits, uint16_t planar) {
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool taken =
        (grey && _samples == 1 && (bits == 2 || bits == 4 || (bits == 16 && _inverted))) ||
        (photometric == PHOTOMETRIC_PALETTE && _samples == 1 && (bits == 1 || bits == 2 || bits == 4)) ||
        (grey && _samples == 2 && (bits == 8 || bits == 16)) ||
        (photometric == PHOTOMETRIC_RGB && _samples == 3 && bits == 8 && planar == PLANARCONFIG_SEPARATE) ||
        (photometric == PHOTOMETRIC_SEPARATED && _samples == 4 && bits == 8) ||
        (photometric == PHOTOMETRIC_YCBCR && _samples == 3 && bits == 8);
    char reason[1024];
    if (!taken || !TIFFRGBAImageOK(_handle->tiff(), reason))
        return false;
    _converted_alpha = photometric == PHOTOMETRIC_SEPARATED;
    _form = TiffForm::converted;
    return true;
}

// libtiff converts a strip, or a tile, whole, and hands its rows bottom up.
Status TiffPixelDecoder::_read_converted_block() {
    TIFF* tiff = _handle->tiff();
    const qint64 rows = std::min(_block_height, _height - _next_row);
    auto* block = reinterpret_cast<quint32*>(_tile_rows.data());
    if (!_tiled) {
        if (!TIFFReadRGBAStrip(tiff, uint32_t(_next_row), block))
            return _failure();
        // Bottom up over the strip's rows: turned over in place.
        for (qint64 top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(block + top * _width, block + (top + 1) * _width, block + bottom * _width);
        return {};
    }
    auto* tile = reinterpret_cast<quint32*>(_tile.data());
    for (qint64 x = 0; x < _width; x += _tile_width) {
        if (!TIFFReadRGBATile(tiff, uint32_t(x), uint32_t(_next_row), tile))
            return _failure();
        // A tile's rows come bottom up over its whole height, an edge tile's too.
        const qint64 pixels = std::min(_tile_width, _width - x);
        for (qint64 r = 0; r < rows; ++r)
            std::memcpy(block + r * _width + x, tile + (_tile_height - 1 - r) * _tile_width,
                        size_t(pixels) * sizeof(quint32));
    }
    return {};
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
    if (_form == TiffForm::converted) {
        if (_next_row % _block_height == 0) {
            if (Status status = _read_converted_block(); !status.ok())
                return status;
        }
        std::memcpy(stored, _tile_rows.data() + (_next_row % _block_height) * _row_bytes, size_t(_row_bytes));
        ++_next_row;
        return {};
    }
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
