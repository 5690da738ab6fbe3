// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// JPEG carriers made with libjpeg in the exact form a test or the benchmark needs: sampling,
// progression, restart markers, Huffman tables, arithmetic coding, application segments.

#include "noise.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace fixtures {

struct JpegForm {
    int width = 64;
    int height = 48;
    int components = 3; // 1 grey, 2 of no colour model, 3 YCbCr, 4 CMYK
    int h_samp = 2;     // the first component's sampling; the others' is 1 × 1
    int v_samp = 2;
    int quality = 90;
    bool progressive = false;
    bool optimize = false;
    bool arithmetic = false;
    int restart_interval = 0;              // in MCUs; 0: no restart markers
    std::vector<jpeg_scan_info> script;    // a scan script of its own, in place of libjpeg's
    QList<QPair<int, QByteArray>> markers; // application and comment segments after the header
};

namespace jpeg_fixture_detail {

inline void fixture_failed(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    qFatal("cannot make a JPEG fixture: %s", text);
}

// Smooth shapes with some noise, as in a photograph, so that blocks hold many non-zero coefficients.
inline JSAMPLE sample(int x, int y, int c, Noise& noise) {
    const double value =
        128 + 60 * std::sin(x / 17.0 + c) + 40 * std::cos(y / 13.0 - c) + double(noise.next() % 25) - 12;
    return JSAMPLE(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace jpeg_fixture_detail

inline QByteArray jpeg_fixture(const JpegForm& form) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = jpeg_fixture_detail::fixture_failed;
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = JDIMENSION(form.width);
    info.image_height = JDIMENSION(form.height);
    info.input_components = form.components;
    info.in_color_space = form.components == 1   ? JCS_GRAYSCALE
                          : form.components == 2 ? JCS_UNKNOWN
                          : form.components == 4 ? JCS_CMYK
                                                 : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, form.quality, TRUE);
    info.comp_info[0].h_samp_factor = form.h_samp;
    info.comp_info[0].v_samp_factor = form.v_samp;
    for (int c = 1; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    info.optimize_coding = form.optimize;
    info.arith_code = form.arithmetic;
    info.restart_interval = unsigned(form.restart_interval);
    if (!form.script.empty()) {
        info.scan_info = form.script.data();
        info.num_scans = int(form.script.size());
    } else if (form.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    for (const auto& marker : form.markers)
        jpeg_write_marker(&info, marker.first, reinterpret_cast<const JOCTET*>(marker.second.constData()),
                          unsigned(marker.second.size()));
    std::vector<JSAMPLE> row(size_t(form.width) * size_t(form.components));
    Noise noise;
    for (int y = 0; y < form.height; ++y) {
        for (int x = 0; x < form.width; ++x)
            for (int c = 0; c < form.components; ++c)
                row[size_t(x) * size_t(form.components) + size_t(c)] = jpeg_fixture_detail::sample(x, y, c, noise);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(output), qsizetype(size));
    std::free(output);
    return bytes;
}

// Progressive without successive approximation: the DC of every component, then each component's
// AC coefficients in one scan.
inline JpegForm progressive_without_refinement() {
    JpegForm form;
    form.script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int c = 0; c < 3; ++c)
        form.script.push_back({1, {c, 0, 0, 0}, 1, 63, 0, 0});
    return form;
}

// Each AC coefficient of each component in a scan of its own: 190 scans, more than any encoder
// writes.
inline JpegForm scan_a_coefficient() {
    JpegForm form = progressive_without_refinement();
    form.script.resize(1);
    for (int c = 0; c < 3; ++c) {
        for (int k = 1; k < 64; ++k)
            form.script.push_back({1, {c, 0, 0, 0}, k, k, 0, 0});
    }
    return form;
}

// libjpeg's own full decode, warnings counted as failures.
struct Decoding {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

inline void decoding_failed(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Decoding*>(info->err)->jump, 1);
}

inline void decoding_warned(j_common_ptr info, int level) {
    if (level < 0)
        decoding_failed(info);
}

inline bool libjpeg_decodes(const QByteArray& bytes, int width, int height) {
    jpeg_decompress_struct info{};
    Decoding errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = decoding_failed;
    errors.manager.emit_message = decoding_warned;
    jpeg_create_decompress(&info);
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    const bool size_right = int(info.output_width) == width && int(info.output_height) == height;
    jpeg_destroy_decompress(&info);
    return size_right;
}

// Where the frame header (SOFn) starts, walking the segments from the start of the file.
inline qsizetype frame_header(const QByteArray& bytes) {
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        const int marker = quint8(bytes[at + 1]);
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return at;
        at += 2 + (quint8(bytes[at + 2]) << 8 | quint8(bytes[at + 3]));
    }
    qFatal("no frame header");
}

inline QByteArray exif() {
    QByteArray data("Exif\0\0MM\0*\0\0\0\x08\0\0", 16);
    for (int i = 0; i < 300; ++i)
        data.append(char(i * 7));
    return data;
}

inline QByteArray icc_chunk() {
    QByteArray data("ICC_PROFILE\0\x01\x01", 14);
    for (int i = 0; i < 2000; ++i)
        data.append(char(i % 251));
    return data;
}

} // namespace fixtures
