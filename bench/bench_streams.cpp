// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_streams.h"

#include "child_report.h"
#include "measure_child.h"
#include "report_table.h"

#include "files/file_io.h"
#include "formats/tiff/tiff_row_writer.h"
#include "noise.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace {

using fixtures::Noise;
using quenvale::Status;

int failed(const QString& why) {
    std::printf("%s\n", qPrintable(why));
    return 1;
}

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "quenvale-bench: %s\n", qPrintable(why));
    std::exit(2);
}

double seconds_since(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// Row y of a photograph-like picture as 8-bit RGB: smooth gradients with a little noise.
void photo_row(int width, int height, int y, Noise& noise, uchar* rgb) {
    for (int x = 0; x < width; ++x, rgb += 3) {
        const quint64 n = noise.next();
        const int wave = int(30 * std::sin(x * 9.0 / width) + 30 * std::cos(y * 7.0 / height));
        const int j = int(n % 5) - 2;
        rgb[0] = uchar(qBound(0, 80 + 100 * x / width + wave + j, 255));
        rgb[1] = uchar(qBound(0, 70 + 120 * y / height - wave + j, 255));
        rgb[2] = uchar(qBound(0, 90 + wave / 2 + int((n >> 8) % 5) - 2, 255));
    }
}

void fail_jpeg(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    fail(QStringLiteral("libjpeg: ") + QString::fromLocal8Bit(text));
}

// A baseline 4:2:0 JPEG of quality 90, as a camera writes one, written a row at a time.
void write_photo_jpeg(const QString& path, int width, int height) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        fail(QStringLiteral("cannot write ") + path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = fail_jpeg;
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uchar> row(size_t(width) * 3);
    Noise noise;
    for (int y = 0; y < height; ++y) {
        photo_row(width, height, y, noise, row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// An uncompressed 8-bit RGB TIFF, as Qt's writer and the engine's write one.
void write_photo_tiff(const QString& path, int width, int height) {
    const Status written = quenvale::write_atomically(path, [&](QIODevice* device) -> Status {
        quenvale::TiffRowWriter writer(device, width, height);
        std::vector<uchar> row(size_t(width) * 3);
        Noise noise;
        for (int y = 0; y < height; ++y) {
            photo_row(width, height, y, noise, row.data());
            if (Status status = writer.write_stored_row(row.data()); !status.ok())
                return status;
        }
        return {};
    });
    if (!written.ok())
        fail(written.error());
}

// The floor of reading a JPEG: libjpeg's own scanline decode of every row, with the settings the
// engine decodes with, from a plain file.
int jpeg_scanlines(const QString& in) {
    QElapsedTimer timer;
    timer.start();
    FILE* file = std::fopen(QFile::encodeName(in).constData(), "rb");
    if (!file)
        return failed(QStringLiteral("cannot read ") + in);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = fail_jpeg;
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    std::vector<uchar> row(size_t(info.output_width) * size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return report_child_figures(seconds_since(timer));
}

// The floor of reading a TIFF: libtiff's own scanline decode of every row, not memory-mapped.
int tiff_scanlines(const QString& in) {
    QElapsedTimer timer;
    timer.start();
    TIFF* tiff = TIFFOpen(QFile::encodeName(in).constData(), "rm");
    if (!tiff)
        return failed(QStringLiteral("libtiff cannot open ") + in);
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uchar> row(size_t(TIFFScanlineSize64(tiff)));
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0)
            return failed(QStringLiteral("libtiff cannot read ") + in);
    }
    TIFFClose(tiff);
    return report_child_figures(seconds_since(timer));
}

} // namespace

bool is_streams_command(const QStringList& args) {
    return args.size() == 2 && (args[0] == u"jpeg-scanlines" || args[0] == u"tiff-scanlines");
}

int run_streams_command(const QStringList& args) {
    return args[0] == u"jpeg-scanlines" ? jpeg_scanlines(args[1]) : tiff_scanlines(args[1]);
}

int run_streams_bench(const QString& program, bool quick) {
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("cannot create a temporary folder"));
    const auto o = [&](const char* name) -> QString { return dir.path() + u'/' + QLatin1String(name); };
    const int width = quick ? 600 : 6000; // 24 megapixels
    const int height = quick ? 400 : 4000;
    const int large_width = quick ? 2000 : 20000; // 300 megapixels
    const int large_height = quick ? 1500 : 15000;
    std::fprintf(stderr, "Making pictures in %s\n", qPrintable(dir.path()));
    write_photo_jpeg(o("photo.jpg"), width, height);
    write_photo_tiff(o("photo.tif"), width, height);
    write_photo_jpeg(o("large.jpg"), large_width, large_height);
    write_photo_tiff(o("large.tif"), large_width, large_height);
    if (Status status = quenvale::write_atomically(o("message.txt"), {QByteArray(1000, 'm')}); !status.ok())
        fail(status.error());

    const int runs = quick ? 1 : 3;
    const auto measure = [&](const QStringList& args, int times) { return median_child_run(program, args, times); };
    const auto size_of = [](const QString& path) { return QFileInfo(path).size(); };
    const auto encode = [&](const char* in, const char* out, int times) {
        return measure({QStringLiteral("encode"), o(in), o("message.txt"), o(out)}, times);
    };
    const auto decode = [&](const char* in, const char* outcome) {
        return measure({QStringLiteral("decode"), o(in), QLatin1String(outcome)}, runs);
    };
    const auto floor = [&](const char* command, const char* in, int times) {
        return measure({QLatin1String(command), o(in)}, times);
    };
    const qint64 pixels = qint64(width) * height;
    const qint64 large_pixels = qint64(large_width) * large_height;
    const QString libjpeg = QStringLiteral("libjpeg scanline decode");
    const QString libtiff = QStringLiteral("libtiff scanline decode");

    std::vector<TableRow> rows;
    const ChildRun jpeg_floor = floor("jpeg-scanlines", "photo.jpg", runs);
    const ChildRun tiff_floor = floor("tiff-scanlines", "photo.tif", runs);
    rows.push_back({QStringLiteral("encode JPEG -> PNG, photo"), encode("photo.jpg", "photo_steg.png", runs),
                    size_of(o("photo_steg.png")), libjpeg, jpeg_floor, -1, pixels, QStringLiteral("B/px")});
    rows.push_back({QStringLiteral("decode JPEG, photo, no message"), decode("photo.jpg", "none"), -1, libjpeg,
                    jpeg_floor, -1, pixels, QStringLiteral("B/px")});
    rows.push_back({QStringLiteral("encode TIFF -> TIFF, photo"), encode("photo.tif", "photo_steg.tif", runs),
                    size_of(o("photo_steg.tif")), libtiff, tiff_floor, -1, pixels, QStringLiteral("B/px")});
    rows.push_back({QStringLiteral("decode TIFF, photo, message"), decode("photo_steg.tif", "found"), -1, libtiff,
                    tiff_floor, -1, pixels, QStringLiteral("B/px")});
    rows.push_back({QStringLiteral("decode TIFF, photo, no message"), decode("photo.tif", "none"), -1, libtiff,
                    tiff_floor, -1, pixels, QStringLiteral("B/px")});
    // Run once: these are here for their memory, which does not vary, and take minutes.
    rows.push_back({QStringLiteral("encode JPEG -> PNG, large"), encode("large.jpg", "large_steg.png", 1),
                    size_of(o("large_steg.png")), libjpeg, floor("jpeg-scanlines", "large.jpg", 1), -1, large_pixels,
                    QStringLiteral("B/px")});
    rows.push_back({QStringLiteral("encode TIFF -> TIFF, large"), encode("large.tif", "large_steg.tif", 1),
                    size_of(o("large_steg.tif")), libtiff, floor("tiff-scanlines", "large.tif", 1), -1, large_pixels,
                    QStringLiteral("B/px")});

    const ChildRun resting = measure({QStringLiteral("rest")}, 1);
    std::printf("Photo %d x %d, large %d x %d (baseline 4:2:0 JPEG of quality 90, uncompressed 8-bit RGB TIFF). "
                "Median of %d run(s), the large pictures once; a child process at rest holds %.1f MB.\n\n",
                width, height, large_width, large_height, runs, double(resting.peak_bytes) / 1e6);
    print_table(rows, resting.peak_bytes);
    return 0;
}
