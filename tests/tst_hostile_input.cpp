// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_path.h"
#include "fixtures.h"
#include "formats/samples/open_samples.h"
#include "has_image_lib.h"
#include "stego_engine.h"
#include "stored_pictures.h"
#ifdef QUENVALE_HAVE_JPEG
#include "jpeg_fixture.h"
#endif
#ifdef QUENVALE_HAVE_TIFF
#include <tiffio.h>
#endif

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#else
#include <windows.h>
#endif

using fixtures::be32;
using fixtures::flat_interlaced_png;
using fixtures::le16;
using fixtures::le32;

namespace {

#ifdef QUENVALE_HAVE_JPEG
// A grey JPEG whose frame header declares width × height pixels, followed by the scan of a
// 16 × 16 picture and, before it, a comment segment of padding bytes.
QByteArray grey_jpeg_declaring(int width, int height, int padding) {
    fixtures::JpegForm form;
    form.width = form.height = 16;
    form.components = 1;
    form.h_samp = form.v_samp = 1;
    if (padding > 0)
        form.markers = {{JPEG_COM, QByteArray(padding, 'p')}};
    QByteArray jpeg = fixtures::jpeg_fixture(form);
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    QByteArray size;
    for (const int side : {height, width})
        size.append(char(side >> 8)).append(char(side & 0xff));
    jpeg.replace(frame + 5, 4, size);
    return jpeg;
}
#endif

#ifdef QUENVALE_HAVE_TIFF
// A black one-bit picture of side × side pixels in one LZW strip, padded at its end to size bytes:
// a few bytes of file for many rows of pixels.
QByteArray black_lzw_tiff(int side, qsizetype size) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("black.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(side));
    QByteArray row((side + 7) / 8, '\0');
    for (int y = 0; y < side; ++y)
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    TIFFClose(tiff);
    const QByteArray stored = fixtures::read_file(path);
    return stored + QByteArray(size - stored.size(), '\0');
}

// A 16-bit RGB picture in separate planes, a form Qt's loader reads whole, whose directory lists its
// first two tags out of order: libtiff warns while it reads it, and reads it.
QByteArray unsorted_planar_tiff() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("planes.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "wl");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(8));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(8));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_SEPARATE));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
    QByteArray row(16, '\x33');
    for (uint16_t plane = 0; plane < 3; ++plane)
        for (uint32_t y = 0; y < 8; ++y)
            TIFFWriteScanline(tiff, row.data(), y, plane);
    TIFFClose(tiff);
    QByteArray stored = fixtures::read_file(path);
    const qsizetype entries = qsizetype(qFromLittleEndian<quint32>(stored.constData() + 4)) + 2;
    const QByteArray first = stored.mid(entries, 12);
    stored.replace(entries, 12, stored.mid(entries + 12, 12));
    stored.replace(entries + 12, 12, first);
    return stored;
}

// A flat JPEG-compressed YCbCr picture of side × side pixels in one strip, which Qt's loader would
// decode whole through libtiff's RGBA interface.
QByteArray flat_jpeg_tiff(int side) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flat.tif"));
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_YCBCR));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_JPEG));
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(side));
    QByteArray row(side * 3, '\x40');
    for (int y = 0; y < side; ++y)
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    TIFFClose(tiff);
    return fixtures::read_file(path);
}
#endif

// An 8-bit run-length coded BMP of width × height pixels of index 0: each row only its end-of-row code.
QByteArray blank_rle_bmp(quint32 width, quint32 height) {
    QByteArray coded;
    for (quint32 y = 0; y < height; ++y)
        coded += QByteArray(2, '\0');
    coded += QByteArray::fromHex("0001");
    const quint32 offset = 14 + 40 + 2 * 4;
    return "BM" + le32(offset + quint32(coded.size())) + le32(0) + le32(offset) + le32(40) + le32(width) +
           le32(height) + le16(1) + le16(8) + le32(1) + le32(quint32(coded.size())) + le32(2835) + le32(2835) +
           le32(2) + le32(0) + le32(0x203040) + le32(0xffffff) + coded;
}

#ifdef QUENVALE_HAVE_WEBP
// An animated WebP whose canvas is width × height pixels, its one frame a lossless 1 × 1 in a corner.
QByteArray animated_webp_canvas(quint32 width, quint32 height) {
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    QByteArray still;
    QBuffer buffer(&still);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "webp", 100);
    const auto le24 = [](quint32 value) { return le32(value).left(3); };
    const QByteArray body =
        fixtures::riff_chunk("VP8X", QByteArray(1, '\x02') + QByteArray(3, '\0') + le24(width - 1) + le24(height - 1)) +
        fixtures::riff_chunk("ANIM", le32(0) + le16(0)) +
        fixtures::riff_chunk("ANMF", le24(0) + le24(0) + le24(0) + le24(0) + le24(100) + char(0) + still.mid(12));
    return "RIFF" + le32(quint32(4 + body.size())) + "WEBP" + body;
}
#endif

// What the companion may map beyond the file's own size: its libraries, Qt and the image plug-ins.
constexpr qint64 ADDRESS_SPACE_BASE = 192 * 1024 * 1024;
constexpr qint64 ADDRESS_SPACE_PER_FILE_BYTE = 3;

QByteArray wav_head(quint32 riff_size) {
    return "RIFF" + le32(riff_size) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) +
           le16(8);
}

// A 24-bit BMP whose header declares width × height pixels and whose pixel data is missing.
QByteArray bmp_without_pixels(quint32 width, quint32 height) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) + le16(1) + le16(24) + le32(0) +
           le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0) + QByteArray(3, '\x0A');
}

#ifdef QUENVALE_HAVE_WEBP
// A lossless WebP whose header declares width × height pixels, and little else.
QByteArray lossless_webp_header(quint32 width, quint32 height) {
    const quint32 size_bits = (width - 1) | ((height - 1) << 14);
    const QByteArray vp8l = QByteArray(1, '\x2f') + le32(size_bits) + QByteArray(8 * 1024, '\0');
    const QByteArray chunk = "VP8L" + le32(quint32(vp8l.size())) + vp8l;
    return "RIFF" + le32(quint32(4 + chunk.size())) + "WEBP" + chunk;
}
#endif

// A 16 × 16 RGB picture, interlaced or not, with extra chunks between its header and its pixels.
QByteArray png_with_chunks(bool interlaced, const QByteArrayList& extra) {
    QByteArray rows;
    for (int i = 0; i < 16 * 16 * 3; ++i)
        rows += char(i * 7);
    const QByteArray png = fixtures::make_png(16, 16, 2, rows);
    QByteArray header = png.first(8 + 25);
    if (interlaced) {
        // Adam7 of a 16 × 16 picture: each pass's rows, filter byte first, from the same pixels.
        QByteArray raw;
        const int starts[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
        const int steps[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
        for (int pass = 0; pass < 7; ++pass) {
            for (int y = starts[pass][1]; y < 16; y += steps[pass][1]) {
                raw += '\0';
                for (int x = starts[pass][0]; x < 16; x += steps[pass][0])
                    raw += rows.mid((y * 16 + x) * 3, 3);
            }
        }
        header = QByteArray::fromHex("89504e470d0a1a0a") +
                 fixtures::png_chunk("IHDR", fixtures::be32(16) + fixtures::be32(16) + char(8) + char(2) +
                                                 QByteArray(2, '\0') + char(1));
        return header + extra.join() + fixtures::png_chunk("IDAT", qCompress(raw).mid(4)) +
               fixtures::png_chunk("IEND", {});
    }
    return header + extra.join() + png.sliced(8 + 25);
}

// Pictures of formats Qt's plug-ins read but no message is hidden in, each named .png. Rendered, the
// drawing and the wrapped 20000 × 20000 picture would each take gigabytes and minutes.
struct ForeignPicture {
    const char* what;
    const char* format;
    QByteArray contents;
};

QList<ForeignPicture> foreign_pictures() {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000">)";
    for (int i = 0; i < 469; ++i)
        svg += QByteArrayLiteral(R"(<rect width="20000" height="20000" fill="#")") + QByteArray::number(i % 4096, 16) +
               R"(" fill-opacity="0.5"/>)";
    svg += "</svg>";
    const QByteArray wrapped = fixtures::make_png(20000, 20000, 2, {});
    const QByteArray icns = "icns" + be32(8 + 8 + wrapped.size()) + "ic10" + be32(8 + wrapped.size()) + wrapped;
    const QByteArray small_png = fixtures::make_png(1, 1, 2, QByteArray(3, '\x40'));
    const QByteArray ico = le16(0) + le16(1) + le16(1) + QByteArray(1, '\x01') + QByteArray(1, '\x01') +
                           QByteArray(2, '\0') + le16(1) + le16(32) + le32(small_png.size()) + le32(6 + 16) + small_png;
    return {
        {"SVG drawing", "an SVG", svg},
        {"ICNS wrapping a PNG of 20000 × 20000", "an ICNS", icns},
        {"ICO", "an ICO", ico},
        {"XPM", "an XPM", "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c #ff0000\",\n\"a\"};\n"},
        {"PPM", "a PPM", "P6\n1 1\n255\n" + QByteArray(3, '\x20')},
    };
}

struct Outcome {
    bool ok = false;
    QString text;
};

Outcome run_engine(const QString& operation, const QString& file, const QString& output) {
    if (operation == u"capacity")
        return {true, StegoEngine::capacity_info(file)};
    const StegoResult result = operation == u"decode" ? StegoEngine::decode(file)
                                                      : StegoEngine::encode(file, QStringLiteral("hidden"), output);
    return {result.ok, result.text};
}

#ifndef QUENVALE_ASAN
// The companion in a child whose address space is capped at a small multiple of the file's size.
// Windows has no such cap for a child, so there it runs without one.
Outcome run_companion(const QString& operation, const QString& file, const QString& output) {
    QStringList args{operation, file};
    if (operation == u"encode")
        args << output << QStringLiteral("-m") << QStringLiteral("hidden");
    QProcess process;
#ifdef Q_OS_UNIX
    const rlim_t cap = ADDRESS_SPACE_BASE + ADDRESS_SPACE_PER_FILE_BYTE * QFileInfo(file).size();
    process.setChildProcessModifier([cap] {
        const rlimit limit{cap, cap};
        setrlimit(RLIMIT_AS, &limit);
    });
#endif
    process.start(cli_path(), args);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {false, QStringLiteral("companion did not finish")};
    const QByteArray out = process.readAllStandardOutput() + process.readAllStandardError();
    return {process.exitCode() == 0, QString::fromUtf8(out).trimmed()};
}
#endif

} // namespace

class TestHostileInput final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clear_result_data();
    void clear_result();
    void not_a_regular_file_data();
    void not_a_regular_file();
    void carrier_without_size_data();
    void carrier_without_size();
    void library_messages_stay_off_standard_error();
    void whole_webp_held_to_its_size_data();
    void whole_webp_held_to_its_size();
};

void TestHostileInput::initTestCase() {
    QVERIFY(quenvale::HAS_IMAGE_LIB);
}

void TestHostileInput::clear_result_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("ok");
    // The result text holds this; for a successful encoding, the text is the output path.
    QTest::addColumn<QString>("expected");

    const QByteArray huge_png = fixtures::make_png(100000, 100000, 2, {});
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("PNG of 100000 × 100000, %s", operation)
            << "huge.png" << huge_png << operation << false
            << "10,000,000,000 pixel values, more than its 177 bytes can hold";
    // The estimate trusts a header no more than hiding does.
    QTest::newRow("PNG of 100000 × 100000, capacity") << "huge.png" << huge_png << "capacity" << true << "Unknown";
    QTest::newRow("BMP declaring 100 million pixels in 57 bytes")
        << "empty_pixels.bmp" << bmp_without_pixels(50'000'000, 2) << "decode" << false
        << "its pixel data is cut short (3 of 300,000,000 bytes present)";
    QTest::newRow("BMP stored top down, declaring 100 million pixels in 57 bytes")
        << "top_down.bmp" << bmp_without_pixels(50'000'000, quint32(-2)) << "decode" << false
        << "its pixel data is cut short (3 of 300,000,000 bytes present)";
    // Few enough pixel values for its size to pass, but Qt's reader makes up black rows for the rest.
    QByteArray cut_short = bmp_without_pixels(15000, 15000);
    cut_short += QByteArray(28 * 1024 - cut_short.size(), '\x5A');
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("BMP of 15000 × 15000 in 28 KB, %s", operation)
            << "cut_short.bmp" << cut_short << operation << false
            << "its pixel data is cut short (28,618 of 675,000,000 bytes present)";
    QTest::newRow("BMP of 15000 × 15000 in 28 KB, capacity")
        << "cut_short.bmp" << cut_short << "capacity" << true << "Unknown";
    // The decoder allocates the whole logical screen, however small the frame on it.
    const QByteArray screen_gif = QByteArray("GIF89a") + le16(10240) + le16(2103) +
                                  QByteArray::fromHex("800000ffffff000000") +
                                  QByteArray::fromHex("2c000000000100010000020244") + QByteArray::fromHex("01003b");
    QTest::newRow("GIF of a 1 × 1 frame on a 10240 × 2103 screen")
        << "screen.gif" << screen_gif << "decode" << false << "21,534,720 pixel values, more than its";

    QByteArray four_gib = wav_head(0xFFFFFFFF) + "data" + le32(0xFFFFFFFF);
    four_gib += QByteArray(100 - four_gib.size(), '\x80');
    const QString data_cut_short = QStringLiteral("its \"data\" chunk declares 4294967295 bytes but only 56 follow");
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("WAV data chunk of 4 GiB in 100 bytes, %s", operation)
            << "long.wav" << four_gib << operation << false << data_cut_short;
    QTest::newRow("WAV data chunk of 4 GiB in 100 bytes, capacity")
        << "long.wav" << four_gib << "capacity" << true << "Unknown";
    const QByteArray padded_overflow =
        wav_head(0xFFFFFFFF) + "LIST" + le32(0xFFFFFFFF) + "data" + le32(4) + QByteArray(4, '\x80');
    QTest::newRow("chunk size that overflows when padded")
        << "padded.wav" << padded_overflow << "decode" << false
        << "its \"LIST\" chunk declares 4294967295 bytes but only 12 follow";

    // A row is held with the one before it, so the width is bounded; the height is not. The
    // pixel data is never reached: the header alone is refused, in no time and little memory.
    const QByteArray wide_png = fixtures::make_png(300'000'000, 1, 2, {}).chopped(12) +
                                fixtures::png_chunk("IDAT", QByteArray(46 * 1024, '\x5A')) +
                                fixtures::png_chunk("IEND", {});
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("PNG of 300,000,000 × 1 in 46 KB, %s", operation)
            << "wide.png" << wide_png << operation << false
            << "Image too wide: %1 is 300,000,000 × 1 pixels, wider than the limit of 1,000,000 pixels a row.";
    QTest::newRow("PNG of 300,000,000 × 1 in 46 KB, capacity")
        << "wide.png" << wide_png << "capacity" << true << "Unknown";
    const QByteArray wide_bmp = bmp_without_pixels(2'000'000, 1) + QByteArray(6'000'000, '\x5A');
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("BMP of 2,000,000 × 1, %s", operation)
            << "wide.bmp" << wide_bmp << operation << false
            << "Image too wide: %1 is 2,000,000 × 1 pixels, wider than the limit of 1,000,000 pixels a row.";

#ifdef QUENVALE_HAVE_WEBP
    // libwebp holds a lossless picture whole while it decodes it: one past what that may take is
    // refused from its header.
    const QByteArray lossless = lossless_webp_header(16383, 15000);
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("lossless WebP of 16383 × 15000 in 8 KB, %s", operation)
            << "lossless.webp" << lossless << operation << false
            << "a lossless WebP of 245,745,000 pixels needs more memory than a picture may take";
#endif
    // Interlaced pictures are read a band of rows at a time, in bounded memory however many rows:
    // 250 million 1-bit pixels in 30 KB, and 16-bit colour whose rows take two bands.
    QTest::newRow("interlaced 1-bit PNG of 15811 × 15811 in 30 KB, decode")
        << "dense.png" << flat_interlaced_png(15811, 15811, 1, 0) << "decode" << false
        << "No hidden message found in image.";
    QTest::newRow("interlaced 16-bit PNG of 2600 × 2600, decode")
        << "deep.png" << flat_interlaced_png(2600, 2600, 16, 2) << "decode" << false
        << "No hidden message found in image.";

    // Only the pixels matter: large text and colour-profile chunks are left unread, interlaced
    // or not.
    for (const bool interlaced : {false, true}) {
        const char* form = interlaced ? "interlaced" : "not interlaced";
        QByteArrayList texts;
        for (int i = 0; i < 40; ++i)
            texts << fixtures::png_chunk("tEXt", "Comment" + QByteArray(1, '\0') + QByteArray(1 << 20, 'a' + i % 26));
        const QByteArray many_texts = png_with_chunks(interlaced, texts);
        const QByteArray deep_text =
            png_with_chunks(interlaced, {fixtures::png_chunk("zTXt", "Comment" + QByteArray(2, '\0') +
                                                                         qCompress(QByteArray(40 << 20, 'a')).mid(4))});
        const QByteArray deep_profile = png_with_chunks(
            interlaced, {fixtures::png_chunk("iCCP", "profile" + QByteArray(2, '\0') +
                                                         qCompress(QByteArray(40 << 20, '\0')).mid(4))});
        const struct {
            const char* what;
            const QByteArray& png;
        } rows[] = {{"40 text chunks of 1 MB", many_texts},
                    {"a text that inflates to 40 MiB", deep_text},
                    {"a colour profile that inflates to 40 MiB", deep_profile}};
        for (const auto& row : rows) {
            QTest::addRow("PNG, %s, with %s, decode", form, row.what)
                << "chunks.png" << row.png << "decode" << false << "No hidden message found in image.";
            QTest::addRow("PNG, %s, with %s, encode", form, row.what)
                << "chunks.png" << row.png << "encode" << true << "";
        }
    }

#ifdef QUENVALE_HAVE_JPEG
    // Read row by row at any size, a JPEG is still held to the rule every header passes; one that
    // passes it ends early, however many rows it declares.
    const QByteArray small_jpeg = grey_jpeg_declaring(15811, 15811, 0);
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("grey JPEG declaring 15811 × 15811 in %lld bytes, %s", qlonglong(small_jpeg.size()), operation)
            << "huge.jpg" << small_jpeg << operation << false
            << QStringLiteral("its header declares 249,987,721 pixel values, more than its %1 bytes can hold")
                   .arg(small_jpeg.size());
    const QByteArray padded_jpeg = grey_jpeg_declaring(15811, 15811, 40'000);
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("grey JPEG declaring 15811 × 15811 in 40 KB, %s", operation)
            << "huge.jpg" << padded_jpeg << operation << false << "The JPEG file is damaged";
    // Each scan walks the whole picture again, and arithmetic decoding is slow: both refused.
    fixtures::JpegForm arithmetic;
    arithmetic.arithmetic = true;
    const QByteArray slow_jpegs[][2] = {
        {fixtures::jpeg_fixture(arithmetic), "it is an arithmetic-coded JPEG, which few programs read"},
        {fixtures::jpeg_fixture(fixtures::scan_a_coefficient()), "This JPEG is stored in more than 100 scans"}};
    for (const auto& [jpeg, reason] : slow_jpegs) {
        for (const char* operation : {"decode", "encode"})
            QTest::addRow("JPEG, %s, %s", reason.constData(), operation)
                << "slow.jpg" << jpeg << operation << false << QString::fromUtf8(reason);
    }
#endif
#ifdef QUENVALE_HAVE_TIFF
    // Decoded row by row in a few kilobytes, however many rows its strip unpacks to.
    const QByteArray black_tiff = black_lzw_tiff(15811, 31 * 1024);
    QTest::newRow("1-bit LZW TIFF of 15811 × 15811 in 31 KB, decode")
        << "black.tif" << black_tiff << "decode" << false << "No hidden message found in image.";
    QTest::newRow("1-bit LZW TIFF of 15811 × 15811 in 31 KB, capacity")
        << "black.tif" << black_tiff << "capacity" << true << "";
#endif

    // Forms Qt's loader decodes whole, in gigabytes for these few kilobytes: read row by row here,
    // or refused from the header.
    const QByteArray large_rle = blank_rle_bmp(15000, 15000);
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("RLE8 BMP of 15000 × 15000 in 30 KB, %s", operation)
            << "large_rle.bmp" << large_rle << operation << false
            << "its 225,000,000 pixels are run-length coded, which is decoded whole, and a job holds at most";
    QTest::newRow("RLE8 BMP of 15000 × 15000 in 30 KB, capacity")
        << "large_rle.bmp" << large_rle << "capacity" << true << "";
    QTest::newRow("RLE8 BMP of 6000 × 6000 in 12 KB, decode")
        << "rle.bmp" << blank_rle_bmp(6000, 6000) << "decode" << false << "No hidden message found in image.";
#ifdef QUENVALE_HAVE_WEBP
    const QByteArray huge_animation = animated_webp_canvas(10000, 10000);
    for (const char* operation : {"decode", "encode"})
        QTest::addRow("animated WebP of 10000 × 10000 in %lld bytes, %s", qlonglong(huge_animation.size()), operation)
            << "canvas.webp" << huge_animation << operation << false
            << "an animated WebP of 100,000,000 pixels needs more memory than a picture may take";
    QTest::addRow("animated WebP of 10000 × 10000 in %lld bytes, capacity", qlonglong(huge_animation.size()))
        << "canvas.webp" << huge_animation << "capacity" << true << "~37,500,000 bytes";
    QTest::newRow("animated WebP of 7000 × 7000, decode") << "canvas.webp" << animated_webp_canvas(7000, 7000)
                                                          << "decode" << false << "No hidden message found in image.";
#endif
#ifdef QUENVALE_HAVE_TIFF
    QTest::newRow("JPEG-compressed TIFF of 4096 × 4096, decode")
        << "flat.tif" << flat_jpeg_tiff(4096) << "decode" << false << "No hidden message found in image.";
#endif

    QTest::newRow("trailer length 0xFFFFFFFF")
        << "trailer.bin" << QByteArray("abc" + StegoEngine::MAGIC + be32(0xFFFFFFFF) + "hi") << "decode" << true
        << "hi";

    QByteArray plain(50 * 1024 * 1024, 'a');
    for (qsizetype i = 79; i < plain.size(); i += 80)
        plain[i] = '\n';
    QTest::newRow("50 MB text, decode") << "plain.txt" << plain << "decode" << false
                                        << "No hidden message found in text file.";
    QTest::newRow("50 MB text, encode") << "plain.txt" << plain << "encode" << true << "";
    QTest::newRow("50 MB text, capacity")
        << "plain.txt" << plain << "capacity" << true << "Unlimited (zero-width injection, carrier 52,428,800 B)";

    for (const ForeignPicture& picture : foreign_pictures()) {
        const QString refusal = QStringLiteral("%1 is ") + QLatin1String(picture.format) +
                                QStringLiteral(" picture, not one of the formats Quenvale hides in (PNG, BMP, JPEG, "
                                               "GIF, TIFF, WebP).");
        for (const char* operation : {"decode", "encode"})
            QTest::addRow("%s named .png, %s", picture.what, operation)
                << "foreign.png" << picture.contents << operation << false << refusal;
        QTest::addRow("%s named .png, capacity", picture.what)
            << "foreign.png" << picture.contents << "capacity" << true << "Unknown";
    }

    struct Empty {
        const char* name;
        const char* decode;
        bool encodes;
        const char* encode;
        const char* capacity;
    };
    const Empty empties[] = {
        {"empty.png", "Cannot read image", false, "Cannot read image", "Unknown"},
        {"empty.wav", "Not a WAV file", false, "Not a WAV file", "Unknown"},
        {"empty.txt", "No hidden message found in text file.", true, "",
         "Unlimited (zero-width injection, carrier 0 B)"},
        {"empty.bin", "No hidden message found in file.", true, "", "Unlimited (EOF append, carrier 0 B)"},
    };
    for (const Empty& e : empties) {
        QTest::addRow("zero bytes, %s, decode", e.name) << e.name << QByteArray() << "decode" << false << e.decode;
        QTest::addRow("zero bytes, %s, encode", e.name) << e.name << QByteArray() << "encode" << e.encodes << e.encode;
        QTest::addRow("zero bytes, %s, capacity", e.name) << e.name << QByteArray() << "capacity" << true << e.capacity;
    }
}

void TestHostileInput::clear_result() {
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, operation);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    fixtures::write_file(file, contents);
    const QString output = dir.filePath(QStringLiteral("out_") + name);
    if (ok && operation == u"encode")
        expected = output;
    if (expected.contains(u"%1"))
        expected = expected.arg(QDir::toNativeSeparators(file));
    const QStringList before = fixtures::entries(dir.path());

    const Outcome engine = run_engine(operation, file, output);
    QCOMPARE(engine.ok, ok);
    QVERIFY2(engine.text.contains(expected), qPrintable(engine.text));
    QVERIFY(fixtures::read_file(file) == contents);
    if (!engine.ok)
        QCOMPARE(fixtures::entries(dir.path()), before);
    QFile::remove(output);

#ifndef QUENVALE_ASAN
    const Outcome companion = run_companion(operation, file, output);
    // Where the window's estimate is Unknown, the companion fails with the reason.
    const bool unknown = operation == u"capacity" && expected == StegoEngine::UNKNOWN_CAPACITY;
    QCOMPARE(companion.ok, ok && !unknown);
    if (unknown)
        QVERIFY2(!companion.text.isEmpty() && !companion.text.contains(expected), qPrintable(companion.text));
    else
        QVERIFY2(companion.text.contains(expected), qPrintable(companion.text));
    QVERIFY(fixtures::read_file(file) == contents);
#endif
}

void TestHostileInput::not_a_regular_file_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("operation");
    for (const char* operation : {"encode", "decode", "capacity"}) {
        for (const char* name : {"x.png", "x.wav", "x.txt", "x.bin"}) {
            QTest::addRow("pipe named %s, %s", name, operation) << "pipe" << name << operation;
#ifndef Q_OS_WIN
            QTest::addRow("endless device named %s, %s", name, operation) << "endless device" << name << operation;
#endif
        }
#ifdef Q_OS_WIN
        // A device's name stands for the device in every folder; it has no extension of a carrier.
        QTest::addRow("device name NUL, %s", operation) << "device"
                                                        << "NUL" << operation;
#endif
    }
}

// A pipe would wait forever for a writer and a device never ends: both are refused before
// anything is read, by name as carrier or steg file, and the capacity is unknown.
void TestHostileInput::not_a_regular_file() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, operation);
    QTemporaryDir dir;
#ifdef Q_OS_WIN
    // A pipe is a name in the pipe namespace, its extension choosing the method as any file's does.
    QString file = dir.filePath(name);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    if (kind == u"pipe") {
        file = QStringLiteral("\\\\.\\pipe\\quenvale-%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
        pipe = CreateNamedPipeW(reinterpret_cast<const wchar_t*>(file.utf16()), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                0, 0, 0, nullptr);
        QVERIFY(pipe != INVALID_HANDLE_VALUE);
    }
    const auto close_pipe = qScopeGuard([pipe] {
        if (pipe != INVALID_HANDLE_VALUE)
            CloseHandle(pipe);
    });
#else
    const QString file = dir.filePath(name);
    if (kind == u"pipe")
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
#endif
    const QString output = dir.filePath(QStringLiteral("out_") + name);
    const QString expected =
        operation == u"capacity" ? QStringLiteral("Unknown") : QStringLiteral("not a regular file");

    const Outcome engine = run_engine(operation, file, output);
    QCOMPARE(engine.ok, operation == u"capacity");
    QVERIFY2(engine.text.contains(expected), qPrintable(engine.text));
    QVERIFY(!QFileInfo::exists(output));

#ifndef QUENVALE_ASAN
    // The companion tells the reason where the window's capacity is Unknown.
    const Outcome companion = run_companion(operation, file, output);
    QCOMPARE(companion.ok, false);
    QVERIFY2(companion.text.contains(QStringLiteral("not a regular file")), qPrintable(companion.text));
    QVERIFY(!QFileInfo::exists(output));
#endif
}

void TestHostileInput::carrier_without_size_data() {
    QTest::addColumn<QString>("name"); // a link to the file, which chooses the method
    QTest::addColumn<bool>("companion");
    for (const char* name : {"version", "version.bin", "version.txt"})
        for (const bool companion : {false, true})
            QTest::addRow("%s, %s", name, companion ? "companion" : "engine") << name << companion;
}

// A file in /proc reports a size of 0 but has content: it is copied to its end, never dropped.
void TestHostileInput::carrier_without_size() {
    QFETCH(QString, name);
    QFETCH(bool, companion);
#ifdef Q_OS_WIN
    QSKIP("files that report no size are those of Linux's /proc");
#endif
    const QString source = QStringLiteral("/proc/version");
    const QByteArray content = fixtures::read_file(source);
    QVERIFY(!content.isEmpty());
    QCOMPARE(QFileInfo(source).size(), 0);
    QTemporaryDir dir;
    const QString carrier = dir.filePath(name);
    QVERIFY(QFile::link(source, carrier));
    const QString output = dir.filePath(QStringLiteral("out_") + name);
    bool ok = false;
    if (companion) {
        QProcess process;
        process.start(cli_path(),
                      {QStringLiteral("encode"), carrier, output, QStringLiteral("-m"), QStringLiteral("hi")});
        QVERIFY(process.waitForFinished(60000));
        ok = process.exitCode() == 0;
    } else {
        ok = StegoEngine::encode(carrier, QStringLiteral("hi"), output).ok;
    }
    QVERIFY(ok);
    const QByteArray written = fixtures::read_file(output);
    if (name.endsWith(u".txt")) {
        // The run of hidden characters follows the first character; the rest is the file's.
        QVERIFY(written.startsWith(content.first(1)));
        QVERIFY(written.endsWith(content.sliced(1)));
    } else {
        QCOMPARE(written, content + StegoEngine::MAGIC + fixtures::be32(2) + "hi");
    }
    QCOMPARE(StegoEngine::decode(output).text, QStringLiteral("hi"));
}

QTEST_GUILESS_MAIN(TestHostileInput)
// What libtiff says under Qt's TIFF plug-in, which has it print by default, stays off the standard
// error: only the companion's own line is there.
void TestHostileInput::library_messages_stay_off_standard_error() {
#ifndef QUENVALE_HAVE_TIFF
    QSKIP("This build reads TIFF whole through Qt only.");
#else
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("planes.tif"));
    fixtures::write_file(file, unsorted_planar_tiff());
    for (const char* operation : {"decode", "capacity"}) {
        QProcess process;
        process.start(cli_path(), {QString::fromLatin1(operation), file});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(!err.contains("TIFF"), err.constData());
        if (qstrcmp(operation, "decode") == 0)
            QCOMPARE(err, QByteArray("quenvale-cli: No hidden message found in image.\n"));
    }
#endif
}

// The hidden form reads a WebP whole through Qt: it is held first to what libwebp may hold whole,
// so a few kilobytes declaring a quarter of a billion pixels cost nothing there either.
void TestHostileInput::whole_webp_held_to_its_size_data() {
#ifdef QUENVALE_HAVE_WEBP
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("lossless") << lossless_webp_header(16383, 15000)
                              << "a lossless WebP of 245,745,000 pixels needs more memory than a picture may take";
    const QByteArray vp8 =
        QByteArray("\x10\x02\x00\x9d\x01\x2a", 6) + QByteArray("\xff\x3f\x98\x3a", 4) + QByteArray(8 * 1024, '\0');
    QTest::newRow("lossy") << "RIFF" + le32(quint32(12 + vp8.size())) + "WEBPVP8 " + le32(quint32(vp8.size())) + vp8
                           << "a WebP of 245,745,000 pixels read whole needs more memory than a picture may take";
#endif
}

void TestHostileInput::whole_webp_held_to_its_size() {
#ifndef QUENVALE_HAVE_WEBP
    QSKIP("This build reads WebP whole through Qt only.");
#else
    QFETCH(QByteArray, contents);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.webp"));
    fixtures::write_file(file, contents);
    std::unique_ptr<quenvale::SampleReader> reader;
    const QString opened = quenvale::open_sample_reader(file, &reader).error();
    QVERIFY2(opened.contains(refusal), qPrintable(opened));
    quenvale::SampleLayout layout;
    QCOMPARE(quenvale::read_sample_layout(file, &layout).error(), opened);
#endif
}

#include "tst_hostile_input.moc"
