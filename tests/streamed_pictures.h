// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Carriers in each stored form the JPEG and TIFF row readers take, small and made with the
// format's own library, for the tests that hold the readers to Qt's whole-picture decoding.

#include <QByteArray>
#include <QList>
#include <QPair>

#ifdef QUENVALE_HAVE_JPEG
#include "jpeg_fixture.h"
#endif
#ifdef QUENVALE_HAVE_TIFF
#include "tiff_fixture.h"
#endif

namespace fixtures {

using NamedFile = QPair<const char*, QByteArray>;

#ifdef QUENVALE_HAVE_JPEG
inline QList<NamedFile> streamed_jpegs() {
    // Odd sizes, so that MCUs and upsampled rows end inside the picture's edge.
    const auto form = [](int components, int h_samp, int v_samp) {
        JpegForm f;
        f.width = 37;
        f.height = 23;
        f.components = components;
        f.h_samp = h_samp;
        f.v_samp = v_samp;
        return f;
    };
    JpegForm progressive = form(3, 2, 2);
    progressive.progressive = true;
    JpegForm restarts = form(3, 2, 1);
    restarts.restart_interval = 2;
    JpegForm square = form(3, 2, 2);
    square.width = square.height = 16;
    JpegForm single = form(3, 2, 2);
    single.width = single.height = 1;
    JpegForm grey_progressive = form(1, 1, 1);
    grey_progressive.progressive = true;
    // Stray bytes before the scan, which libjpeg warns about and skips.
    QByteArray stray = jpeg_fixture(form(3, 2, 2));
    stray.insert(stray.indexOf("\xff\xda"), QByteArray("\x00\x11\x22", 3));
    return {
        {"JPEG grey", jpeg_fixture(form(1, 1, 1))},
        {"JPEG 4:2:0", jpeg_fixture(form(3, 2, 2))},
        {"JPEG 4:2:2", jpeg_fixture(form(3, 2, 1))},
        {"JPEG 4:4:0", jpeg_fixture(form(3, 1, 2))},
        {"JPEG 4:4:4", jpeg_fixture(form(3, 1, 1))},
        {"JPEG progressive 4:2:0", jpeg_fixture(progressive)},
        {"JPEG progressive grey", jpeg_fixture(grey_progressive)},
        {"JPEG restart markers", jpeg_fixture(restarts)},
        {"JPEG CMYK (Adobe)", jpeg_fixture(form(4, 1, 1))},
        {"JPEG 16 × 16", jpeg_fixture(square)},
        {"JPEG 1 × 1", jpeg_fixture(single)},
        {"JPEG with stray bytes before its scan", stray},
    };
}
#endif

#ifdef QUENVALE_HAVE_TIFF
// Forms the TIFF row readers take, which Qt's reader also reads.
inline QList<NamedFile> streamed_tiffs() {
    const auto form = [](int bits, int samples, int photometric, int compression = COMPRESSION_NONE) {
        TiffForm f;
        f.bits = bits;
        f.samples = samples;
        f.photometric = photometric;
        f.compression = compression;
        return f;
    };
    const auto with_alpha = [&](int bits, int extra) {
        TiffForm f = form(bits, 4, PHOTOMETRIC_RGB);
        f.extra = extra;
        return f;
    };
    TiffForm predictor = form(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    predictor.predictor = 2;
    TiffForm big_endian = form(16, 3, PHOTOMETRIC_RGB);
    big_endian.big_endian = true;
    TiffForm one_strip = form(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE);
    one_strip.rows_per_strip = one_strip.height;
    TiffForm row_strips = form(1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
    row_strips.rows_per_strip = 1;
    const auto tiled = [](TiffForm f) {
        f.tile = 16;
        return f;
    };
    const auto grey_alpha = [&](int bits) {
        TiffForm f = form(bits, 2, PHOTOMETRIC_MINISBLACK, bits == 16 ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
        f.extra = EXTRASAMPLE_UNASSALPHA;
        return f;
    };
    const auto small_map = [&](int bits) {
        TiffForm f = form(bits, 1, PHOTOMETRIC_PALETTE);
        f.eight_bit_colour_map = true;
        return f;
    };
    TiffForm planes = form(8, 3, PHOTOMETRIC_RGB);
    planes.separate_planes = true;
    planes.rows_per_strip = 5;
    return {
        {"TIFF 1-bit", tiff_fixture(form(1, 1, PHOTOMETRIC_MINISBLACK))},
        {"TIFF 1-bit min-is-white, LZW", tiff_fixture(form(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW))},
        {"TIFF 1-bit, a strip a row", tiff_fixture(row_strips)},
        {"TIFF grey 8-bit, PackBits", tiff_fixture(form(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS))},
        {"TIFF grey 8-bit min-is-white", tiff_fixture(form(8, 1, PHOTOMETRIC_MINISWHITE))},
        {"TIFF grey 8-bit, one deflated strip", tiff_fixture(one_strip)},
        {"TIFF grey 16-bit, deflate", tiff_fixture(form(16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE))},
        {"TIFF palette 8-bit", tiff_fixture(form(8, 1, PHOTOMETRIC_PALETTE))},
        {"TIFF palette 8-bit, colour map of 8-bit entries", tiff_fixture(small_map(8))},
        {"TIFF palette 4-bit, colour map of 8-bit entries", tiff_fixture(small_map(4))},
        {"TIFF RGB 8-bit", tiff_fixture(form(8, 3, PHOTOMETRIC_RGB))},
        {"TIFF RGB 8-bit, LZW with predictor", tiff_fixture(predictor)},
        {"TIFF RGB 16-bit, big-endian", tiff_fixture(big_endian)},
        {"TIFF RGBA 8-bit", tiff_fixture(with_alpha(8, EXTRASAMPLE_UNASSALPHA))},
        {"TIFF RGBA 8-bit premultiplied", tiff_fixture(with_alpha(8, EXTRASAMPLE_ASSOCALPHA))},
        {"TIFF RGBA 8-bit, alpha unspecified", tiff_fixture(with_alpha(8, EXTRASAMPLE_UNSPECIFIED))},
        {"TIFF RGBA 16-bit", tiff_fixture(with_alpha(16, EXTRASAMPLE_UNASSALPHA))},
        // Converted through libtiff's RGBA interface, as Qt's reader converts them.
        {"TIFF grey 2-bit", tiff_fixture(form(2, 1, PHOTOMETRIC_MINISBLACK))},
        {"TIFF grey 4-bit min-is-white, LZW", tiff_fixture(form(4, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW))},
        {"TIFF grey 16-bit min-is-white", tiff_fixture(form(16, 1, PHOTOMETRIC_MINISWHITE))},
        {"TIFF palette 1-bit", tiff_fixture(form(1, 1, PHOTOMETRIC_PALETTE))},
        {"TIFF palette 4-bit", tiff_fixture(form(4, 1, PHOTOMETRIC_PALETTE))},
        {"TIFF grey and alpha 8-bit", tiff_fixture(grey_alpha(8))},
        {"TIFF grey and alpha 16-bit, deflate", tiff_fixture(grey_alpha(16))},
        {"TIFF RGB in separate planes", tiff_fixture(planes)},
        {"TIFF CMYK", tiff_fixture(form(8, 4, PHOTOMETRIC_SEPARATED))},
        {"TIFF CMYK, tiles", tiff_fixture(tiled(form(8, 4, PHOTOMETRIC_SEPARATED)))},
    };
}
#endif

} // namespace fixtures
