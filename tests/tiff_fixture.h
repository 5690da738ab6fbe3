// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TIFF carriers made with libtiff in the exact stored form a test needs: depth, samples,
// photometric, compression, strips or tiles, byte order.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include <tiffio.h>

namespace fixtures {

struct TiffForm {
    int bits = 8;
    int samples = 3;
    int photometric = PHOTOMETRIC_RGB;
    int compression = COMPRESSION_NONE;
    int extra = -1; // the ExtraSamples type of a last sample, or -1 for none
    int predictor = 0;
    int rows_per_strip = 4;
    int tile = 0; // tile width and height, or 0 for strips
    bool big_endian = false;
    bool separate_planes = false;
    bool eight_bit_colour_map = false; // colour map entries of 0 to 255, as some writers store them
    int width = 37;
    int height = 23;
};

namespace tiff_fixture_detail {

// The stored byte at offset in row y: noise, the same for a form in strips and in tiles.
inline uchar stored_byte(qint64 y, qint64 offset) {
    quint64 z = quint64(y) * 0x9E3779B97F4A7C15ull + quint64(offset) * 0xBF58476D1CE4E5B9ull + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uchar(z ^ (z >> 31));
}

} // namespace tiff_fixture_detail

// Every stored byte is noise, so every value a form can hold turns up.
inline QByteArray tiff_fixture(const TiffForm& form) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), form.big_endian ? "wb" : "wl");
    if (!tiff)
        qFatal("cannot make a TIFF fixture");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(form.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(form.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(form.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(form.samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(form.photometric));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(form.compression));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, form.separate_planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // libjpeg takes the rows as RGB and stores them as YCbCr.
    if (form.compression == COMPRESSION_JPEG && form.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (form.predictor)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, uint16_t(form.predictor));
    if (form.extra >= 0) {
        const uint16_t extra = uint16_t(form.extra);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (form.photometric == PHOTOMETRIC_PALETTE) {
        const int entries = 1 << form.bits;
        const size_t count = size_t(entries);
        std::vector<uint16_t> red(count), green(count), blue(count);
        for (int i = 0; i < entries; ++i) {
            red[size_t(i)] = uint16_t(i * 771);
            green[size_t(i)] = uint16_t(65535 - i * 257);
            blue[size_t(i)] = uint16_t(i * 7919);
            if (form.eight_bit_colour_map) {
                red[size_t(i)] >>= 8;
                green[size_t(i)] >>= 8;
                blue[size_t(i)] >>= 8;
            }
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    using tiff_fixture_detail::stored_byte;
    if (form.tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(form.tile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(form.tile));
        std::vector<uchar> tile(size_t(TIFFTileSize(tiff)));
        const qint64 tile_row = TIFFTileRowSize(tiff);
        for (int y = 0; y < form.height; y += form.tile) {
            for (int x = 0; x < form.width; x += form.tile) {
                for (qint64 i = 0; i < qint64(tile.size()); ++i)
                    tile[size_t(i)] =
                        stored_byte(y + i / tile_row, qint64(x) * form.samples * form.bits / 8 + i % tile_row);
                TIFFWriteTile(tiff, tile.data(), uint32_t(x), uint32_t(y), 0, 0);
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(form.rows_per_strip));
        std::vector<uchar> row(size_t(TIFFScanlineSize(tiff)));
        const int planes = form.separate_planes ? form.samples : 1;
        for (int plane = 0; plane < planes; ++plane) {
            for (int y = 0; y < form.height; ++y) {
                for (qint64 i = 0; i < qint64(row.size()); ++i)
                    row[size_t(i)] = stored_byte(y + plane * form.height, i);
                TIFFWriteScanline(tiff, row.data(), uint32_t(y), uint16_t(plane));
            }
        }
    }
    TIFFClose(tiff);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace fixtures
