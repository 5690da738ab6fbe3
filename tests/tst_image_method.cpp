// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_path.h"
#include "fixtures.h"
#include "has_image_lib.h"
#include "stego_engine.h"
#include "stored_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestImageMethod final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void round_trip_data();
    void round_trip();
    void output_formats_data();
    void output_formats();
    void alpha_dropped_without_blending();
    void grey_becomes_rgb();
    void gif_keeps_first_frame();
    void output_path_rules_data();
    void output_path_rules();
    void capacity_limit_data();
    void capacity_limit();
    void unreadable_carriers_data();
    void unreadable_carriers();
    void cut_carriers_fail_data();
    void cut_carriers_fail();
    void webp_output_past_what_is_read_back();
    void missing_image_library();
    void steg_over_its_own_carrier();
    void extraction_without_message();
    void extraction_stops_at_marker();
    void progress_data();
    void progress();
    void companion_round_trip();

private:
    QString path(const QString& name) const { return _dir.filePath(name); }
    QTemporaryDir _dir;
};

namespace {

const QString MESSAGE = QStringLiteral("Hidden in pixels ✓");

bool save(const QImage& image, const QString& path, const QByteArray& format, int quality = -1) {
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    return writer.write(image);
}

QImage carrier_image(const QString& kind) {
    if (kind == u"flat") {
        // One colour: lossless WebP packs it into a few hundred bytes, far tighter than PNG could.
        QImage flat(2000, 2000, QImage::Format_RGB32);
        flat.fill(QColor(0x33, 0x66, 0x99));
        return flat;
    }
    const QImage rgb = fixtures::make_rgb(40, 20);
    if (kind == u"rgba") {
        QImage rgba = rgb.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < rgba.height(); ++y)
            for (int x = 0; x < rgba.width(); ++x)
                rgba.setPixel(x, y, (rgba.pixel(x, y) & 0xFFFFFF) | (quint32((x * 13 + y) & 0xFF) << 24));
        return rgba;
    }
    if (kind == u"grey")
        return rgb.convertToFormat(QImage::Format_Grayscale8);
    if (kind == u"palette")
        return rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return rgb;
}

// The carrier's pixels as Qt reads them, in 8-bit RGB.
QImage read_rgb(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

// Every channel of the steg image equals the carrier's with bit 0 replaced by the frame's
// bits in raster order; channels after the frame keep their values.
void compare_with_frame(const QImage& carrier, const QImage& steg, const QString& message) {
    QCOMPARE(steg.size(), carrier.size());
    const std::vector<std::uint8_t> bits = StegoEngine::_text_to_bits(message + StegoEngine::DELIMITER);
    size_t k = 0;
    for (int y = 0; y < carrier.height(); ++y) {
        const uchar* before = carrier.constScanLine(y);
        const uchar* after = steg.constScanLine(y);
        for (int c = 0; c < 3 * carrier.width(); ++c, ++k) {
            const int expected = k < bits.size() ? (before[c] & ~1) | bits[k] : before[c];
            if (after[c] != expected)
                QFAIL(qPrintable(
                    QStringLiteral("channel %1 of row %2: %3, expected %4").arg(c).arg(y).arg(after[c]).arg(expected)));
        }
    }
}

} // namespace

void TestImageMethod::initTestCase() {
    QVERIFY(quenvale::HAS_IMAGE_LIB);
}

void TestImageMethod::round_trip_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("format");
    for (const char* format : {"png", "bmp", "tiff", "webp"})
        for (const char* kind : {"rgb", "rgba", "grey", "palette", "flat"})
            QTest::addRow("%s %s", kind, format) << QString::fromLatin1(kind) << QByteArray(format);
}

// Carrier and steg file in the same format; the steg image holds the carrier's pixels as read.
void TestImageMethod::round_trip() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, format);
    const QString suffix = u'.' + QString::fromLatin1(format);
    const QString carrier = path(kind + QStringLiteral("_carrier") + suffix);
    // Quality 100 makes a WebP carrier lossless, as tight as it gets.
    QVERIFY(save(carrier_image(kind), carrier, format, kind == u"flat" ? 100 : -1));
    const QString out = path(kind + QStringLiteral("_steg") + suffix);

    const StegoResult encoded = StegoEngine::encode(carrier, MESSAGE, out);
    QVERIFY2(encoded.ok, qPrintable(encoded.text));
    QCOMPARE(encoded.text, out);
    QImageReader reader(out);
    QCOMPARE(reader.format(), format);
    QVERIFY(!reader.read().hasAlphaChannel());
    compare_with_frame(read_rgb(carrier), read_rgb(out), MESSAGE);

    const StegoResult decoded = StegoEngine::decode(out);
    QVERIFY2(decoded.ok, qPrintable(decoded.text));
    QCOMPARE(decoded.text, MESSAGE);
}

void TestImageMethod::output_formats_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "o.png" << QByteArray("png");
    QTest::newRow("PNG upper case") << "o.PNG" << QByteArray("png");
    QTest::newRow("bmp") << "o.bmp" << QByteArray("bmp");
    QTest::newRow("tif") << "o.tif" << QByteArray("tiff");
    QTest::newRow("tiff") << "o.tiff" << QByteArray("tiff");
    QTest::newRow("webp is written lossless") << "o.webp" << QByteArray("webp");
}

// The output path's extension picks the written format, whatever the carrier's.
void TestImageMethod::output_formats() {
    QFETCH(QString, output);
    QFETCH(QByteArray, format);
    const QString carrier = path(QStringLiteral("formats.png"));
    QVERIFY(save(fixtures::make_rgb(40, 20), carrier, "png"));
    const QString long_message(250, u'w'); // nearly full: every channel of most pixels carries a bit
    const StegoResult encoded = StegoEngine::encode_image(carrier, long_message, path(output));
    QVERIFY2(encoded.ok, qPrintable(encoded.text));
    QImageReader reader(path(output));
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    compare_with_frame(read_rgb(carrier), read_rgb(path(output)), long_message);
    QCOMPARE(StegoEngine::decode_image(path(output)).text, long_message);
}

// Transparent and semi-transparent pixels keep their stored colours: no blending, no premultiplying.
void TestImageMethod::alpha_dropped_without_blending() {
    const QString carrier = path(QStringLiteral("alpha.png"));
    QVERIFY(save(carrier_image(QStringLiteral("rgba")), carrier, "png"));
    const QString out = path(QStringLiteral("alpha_steg.png"));
    QVERIFY(StegoEngine::encode_image(carrier, MESSAGE, out).ok);
    const QImage opaque = fixtures::make_rgb(40, 20).convertToFormat(QImage::Format_RGB888);
    compare_with_frame(opaque, read_rgb(out), MESSAGE);
}

void TestImageMethod::grey_becomes_rgb() {
    const QImage grey = carrier_image(QStringLiteral("grey"));
    const QString carrier = path(QStringLiteral("grey.png"));
    QVERIFY(save(grey, carrier, "png"));
    const QString out = path(QStringLiteral("grey_steg.png"));
    QVERIFY(StegoEngine::encode_image(carrier, MESSAGE, out).ok);
    const QImage steg = QImage(out);
    QVERIFY(!steg.isGrayscale());
    const QImage rgb = steg.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const uchar* p = rgb.constScanLine(y) + 3 * x;
            const int level = grey.constScanLine(y)[x] >> 1;
            QVERIFY(p[0] >> 1 == level && p[1] >> 1 == level && p[2] >> 1 == level);
        }
}

// GIF has no 24-bit pixels and Qt no GIF writer: the steg file is a PNG of the first frame.
void TestImageMethod::gif_keeps_first_frame() {
    const std::array<QRgb, 4> palette = {qRgb(10, 20, 30), qRgb(41, 51, 61), qRgb(200, 150, 100), qRgb(255, 0, 128)};
    QByteArray first(16 * 16, '\0');
    for (qsizetype i = 0; i < first.size(); ++i)
        first[i] = char((i * 7 / 3) % 4);
    const QByteArray second(16 * 16, '\3');
    for (const int frames : {1, 2}) {
        QList<QByteArray> frame_list{first};
        if (frames == 2)
            frame_list << second;
        const QString carrier = path(QStringLiteral("anim%1.gif").arg(frames));
        QFile::remove(path(QStringLiteral("anim_steg.png")));
        fixtures::write_file(carrier, fixtures::make_gif(16, 16, palette, frame_list));
        const StegoResult encoded = StegoEngine::encode(carrier, MESSAGE, path(QStringLiteral("anim_steg.GIF")));
        QVERIFY2(encoded.ok, qPrintable(encoded.text));
        QCOMPARE(encoded.text, path(QStringLiteral("anim_steg.png")));
        QImage expected(16, 16, QImage::Format_RGB888);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                expected.setPixel(x, y, palette[size_t(first[y * 16 + x])]);
        compare_with_frame(expected, read_rgb(encoded.text), MESSAGE);
        QCOMPARE(StegoEngine::decode(encoded.text).text, MESSAGE);
    }
}

void TestImageMethod::output_path_rules_data() {
    QTest::addColumn<QString>("carrier_format");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("written"); // empty when refused
    QTest::addColumn<QString>("error");
    const QString none;
    QTest::newRow("jpg carrier, proposed name") << "jpeg"
                                                << "photo_steg.jpg"
                                                << "photo_steg.png" << none;
    QTest::newRow("JPG upper case") << "png"
                                    << "holiday.JPG"
                                    << "holiday.png" << none;
    QTest::newRow("jpeg") << "png"
                          << "x.jpeg"
                          << "x.png" << none;
    QTest::newRow("gif") << "png"
                         << "x.gif"
                         << "x.png" << none;
    QTest::newRow("GIF upper case") << "png"
                                    << "x.GIF"
                                    << "x.png" << none;
    QTest::newRow("grey jpeg carrier") << "grey jpeg"
                                       << "x.png"
                                       << "x.png" << none;
    for (const char* ext : {"pgm", "pbm", "xbm", "xpm", "ico", "cur", "icns", "wbmp"})
        QTest::addRow("refused %s", ext)
            << "png" << QStringLiteral("x.") + QString::fromLatin1(ext).toUpper() << none
            << QStringLiteral("The .%1 format cannot keep the hidden bits; save as PNG, BMP, TIFF or WebP")
                   .arg(QString::fromLatin1(ext));
    QTest::newRow("refused ppm") << "png"
                                 << "x.ppm" << none
                                 << "The .ppm format is not one a message is read from; save as PNG, BMP, TIFF or WebP";
    QTest::newRow("no extension") << "png"
                                  << "steg" << none << "Cannot write %1: Unsupported image format";
    QTest::newRow("trailing dot") << "png"
                                  << "steg." << none << "Cannot write %1: Unsupported image format";
    QTest::newRow("unknown extension") << "png"
                                       << "steg.xyz" << none << "Cannot write %1: Unsupported image format";
}

// A refused output leaves whatever stood at the path and reports no progress.
void TestImageMethod::output_path_rules() {
    QFETCH(QString, carrier_format);
    QFETCH(QString, requested);
    QFETCH(QString, written);
    QFETCH(QString, error);
    QImage image = fixtures::make_rgb(40, 20);
    QByteArray format = carrier_format.toLatin1();
    if (carrier_format == u"grey jpeg") {
        image = image.convertToFormat(QImage::Format_Grayscale8);
        format = "jpeg";
    }
    const QString carrier = path(QStringLiteral("rules.") + QString::fromLatin1(format));
    QVERIFY(save(image, carrier, format));
    const QString out = path(requested);
    QFile::remove(out);
    fixtures::write_file(out, "keep me");
    if (!written.isEmpty())
        QFile::remove(path(written));

    QList<int> reports;
    const StegoResult result =
        StegoEngine::encode_image(carrier, MESSAGE, out, [&](int percent) { reports << percent; });
    if (written.isEmpty()) {
        QCOMPARE(result.ok, false);
        QCOMPARE(result.text, error.contains(u"%1") ? error.arg(QDir::toNativeSeparators(out)) : error);
        QCOMPARE(reports, QList<int>());
        QCOMPARE(fixtures::read_file(out), QByteArray("keep me"));
        return;
    }
    QVERIFY2(result.ok, qPrintable(result.text));
    QCOMPARE(result.text, path(written));
    QCOMPARE(QImageReader(path(written)).format(), QByteArray("png"));
    compare_with_frame(read_rgb(carrier), read_rgb(path(written)), MESSAGE);
}

void TestImageMethod::capacity_limit_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("message_bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("10x10, 25 bytes fit") << QSize(10, 10) << 25 << QString();
    QTest::newRow("10x10, 26 bytes refused")
        << QSize(10, 10) << 26 << QStringLiteral("Message too large for image (304 bits needed, 300 available)");
    QTest::newRow("8x5, exactly full") << QSize(8, 5) << 3 << QString();
    QTest::newRow("8x5, one byte over") << QSize(8, 5) << 4
                                        << QStringLiteral(
                                               "Message too large for image (128 bits needed, 120 available)");
    QTest::newRow("1x1, marker alone") << QSize(1, 1) << 0
                                       << QStringLiteral("Message too large for image (96 bits needed, 3 available)");
}

void TestImageMethod::capacity_limit() {
    QFETCH(QSize, size);
    QFETCH(int, message_bytes);
    QFETCH(QString, error);
    const QString carrier = path(QStringLiteral("limit.png"));
    QVERIFY(save(fixtures::make_rgb(size.width(), size.height()), carrier, "png"));
    const QString out = path(QStringLiteral("limit_steg.png"));
    QFile::remove(out);
    const QString message(message_bytes, u'x');
    const StegoResult result = StegoEngine::encode_image(carrier, message, out);
    QCOMPARE(result.ok, error.isEmpty());
    if (!error.isEmpty()) {
        QCOMPARE(result.text, error);
        QVERIFY(!QFile::exists(out));
        return;
    }
    QCOMPARE(StegoEngine::decode_image(out).text, message);
}

void TestImageMethod::unreadable_carriers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << "missing.png" << QByteArray()
                             << QStringLiteral("Cannot read %1: ") + fixtures::missing_file_reason();
    QTest::newRow("not an image") << "text.png" << QByteArray("just some words")
                                  << "Cannot read image %1: Unsupported image format";
    // Read row by row, a picture has no limit but its file's: its header may not declare more
    // pixels than its bytes can hold.
    const QByteArray huge = fixtures::make_png(30000, 10000, 2, {}).replace("IEND", "IDAT");
    QTest::newRow("more pixels than bytes")
        << "huge.png" << huge
        << "Cannot read image %1: its header declares 300,000,000 pixel values, more than its 90 bytes can hold.";
    // The whole-picture path (16-bit RGB with a colour key takes it) needs only the header to refuse
    // a picture too large to decode.
    const QByteArray keyed_header = fixtures::be32(30000) + fixtures::be32(10000) + QByteArray::fromHex("1002000000");
    QTest::newRow("above the pixel limit")
        << "huge.png"
        << QByteArray::fromHex("89504e470d0a1a0a") + fixtures::png_chunk("IHDR", keyed_header) +
               fixtures::png_chunk("tRNS", QByteArray(6, '\1')) + huge.sliced(33)
        << "Image too large: 30,000 × 10,000 pixels is above the limit of 250,000,000 pixels.";
}

void TestImageMethod::cut_carriers_fail_data() {
    QTest::addColumn<QString>("output");
    for (const char* output : {"cut_steg.png", "cut_steg.bmp", "cut_steg.tiff", "cut_steg.webp"})
        QTest::newRow(output) << QString::fromLatin1(output);
}

// A carrier whose pixel data ends early fails with the reason whatever the output's form, an
// output written whole included, and nothing is written.
void TestImageMethod::cut_carriers_fail() {
    QFETCH(QString, output);
    const QByteArray rle = fixtures::bmp_file(40, 30, {8, false, 40, 1, {}, fixtures::rle_pixels(40, 30, 8)});
    const QString carrier = path(QStringLiteral("cut.bmp"));
    fixtures::write_file(carrier, rle.first(rle.size() - 40));
    const StegoResult result = StegoEngine::encode_image(carrier, MESSAGE, path(output));
    QVERIFY(!result.ok);
    QVERIFY2(result.text.contains(u"the file ends before its pixel data does"), qPrintable(result.text));
    QVERIFY(!QFile::exists(path(output)));
}

// A lossless WebP is read only up to a size, so an output past it is refused before it is written.
void TestImageMethod::webp_output_past_what_is_read_back() {
#ifndef QUENVALE_HAVE_WEBP
    QSKIP("WebP is read whole through Qt here");
#endif
    const QString carrier = path(QStringLiteral("fifty_million.png"));
    fixtures::write_file(carrier, fixtures::make_png(10000, 5001, 0, QByteArray(10000 * 5001, '\x40')));
    const QString out = path(QStringLiteral("fifty_million.webp"));
    const StegoResult encoded = StegoEngine::encode_image(carrier, MESSAGE, out);
    QCOMPARE(encoded.ok, false);
    QCOMPARE(encoded.text,
             QStringLiteral("A WebP output of 50,010,000 pixels could not be read back: a lossless WebP is "
                            "read only up to 50,000,000 pixels. Save it as PNG."));
    QVERIFY(!QFile::exists(out));
}

void TestImageMethod::unreadable_carriers() {
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, error);
    const QString carrier = path(name);
    if (!contents.isEmpty())
        fixtures::write_file(carrier, contents);
    const QString expected = error.contains(u"%1") ? error.arg(QDir::toNativeSeparators(carrier)) : error;
    const QString out = path(QStringLiteral("never.png"));
    const StegoResult encoded = StegoEngine::encode_image(carrier, MESSAGE, out);
    QCOMPARE(encoded.ok, false);
    QCOMPARE(encoded.text, expected);
    QVERIFY(!QFile::exists(out));
    const StegoResult decoded = StegoEngine::decode_image(carrier);
    QCOMPARE(decoded.ok, false);
    QCOMPARE(decoded.text, expected);
}

void TestImageMethod::missing_image_library() {
    const QString carrier = path(QStringLiteral("nolib.png"));
    QVERIFY(save(fixtures::make_rgb(40, 20), carrier, "png"));
    const QString out = path(QStringLiteral("nolib_steg.png"));
    const quenvale::ImageLibOverride missing(false);
    const StegoResult encoded = StegoEngine::encode_image(carrier, MESSAGE, out);
    const StegoResult decoded = StegoEngine::decode_image(carrier);
    QCOMPARE(encoded.ok, false);
    QVERIFY(encoded.text.contains(u"image plug-ins") && encoded.text.contains(u"qt6-image-formats-plugins"));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(decoded.ok, false);
    QCOMPARE(decoded.text, encoded.text);
}

// The carrier is decoded whole before the steg file replaces it.
void TestImageMethod::steg_over_its_own_carrier() {
    const QString carrier = path(QStringLiteral("self.png"));
    QVERIFY(save(fixtures::make_rgb(40, 20), carrier, "png"));
    const StegoResult encoded = StegoEngine::encode_image(carrier, MESSAGE, carrier);
    QVERIFY2(encoded.ok, qPrintable(encoded.text));
    QCOMPARE(StegoEngine::decode_image(carrier).text, MESSAGE);
}

void TestImageMethod::extraction_without_message() {
    const QString carrier = path(QStringLiteral("plain.png"));
    QVERIFY(save(fixtures::make_rgb(40, 20), carrier, "png"));
    const StegoResult result = StegoEngine::decode_image(carrier);
    QCOMPARE(result.ok, false);
    QCOMPARE(result.text, QStringLiteral("No hidden message found in image."));
}

// Rows are read only until the end marker: damage after the message's last row does not matter.
void TestImageMethod::extraction_stops_at_marker() {
    QImage noise(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x + 3 * y) % 241));
    const QString carrier = path(QStringLiteral("noise.png"));
    QVERIFY(save(noise, carrier, "png"));
    const QString steg = path(QStringLiteral("cut.png"));
    QVERIFY(StegoEngine::encode_image(carrier, MESSAGE, steg).ok);
    const QByteArray bytes = fixtures::read_file(steg);
    fixtures::write_file(steg, bytes.first(bytes.size() / 2));
    const StegoResult result = StegoEngine::decode_image(steg);
    QVERIFY2(result.ok, qPrintable(result.text));
    QCOMPARE(result.text, MESSAGE);
}

void TestImageMethod::progress_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("message_bytes");
    QTest::addColumn<QList<int>>("encode_reports");
    QTest::addColumn<QList<int>>("decode_reports");
    QTest::newRow("10x10") << QSize(10, 10) << true << 5 << QList<int>{0, 100} << QList<int>{0, 100};
    QTest::newRow("10x10 without message") << QSize(10, 10) << false << 0 << QList<int>() << QList<int>{0};
    // 12,000 pixels: hiding walks them all; extraction of 25 bytes stops at pixel 100.
    QTest::newRow("120x100, 25 bytes") << QSize(120, 100) << true << 25 << QList<int>{0, 37, 75, 100}
                                       << QList<int>{0, 100};
    // 1,863 bytes end in pixel 4999: found by the test at 5000, after that pixel's report.
    QTest::newRow("120x100, found at 5000")
        << QSize(120, 100) << true << 1863 << QList<int>{0, 37, 75, 100} << QList<int>{0, 37, 100};
    QTest::newRow("120x100 without message") << QSize(120, 100) << false << 0 << QList<int>() << QList<int>{0, 37, 75};
}

void TestImageMethod::progress() {
    QFETCH(QSize, size);
    QFETCH(bool, hidden);
    QFETCH(int, message_bytes);
    QFETCH(QList<int>, encode_reports);
    QFETCH(QList<int>, decode_reports);
    QString steg = path(QStringLiteral("progress.png"));
    QVERIFY(save(fixtures::make_rgb(size.width(), size.height()), steg, "png"));
    if (hidden) {
        const QString carrier = steg;
        steg = path(QStringLiteral("progress_steg.png"));
        QList<int> reports;
        QVERIFY(
            StegoEngine::encode_image(carrier, QString(message_bytes, u'p'), steg, [&](int p) { reports << p; }).ok);
        QCOMPARE(reports, encode_reports);
    }
    QList<int> reports;
    QCOMPARE(StegoEngine::decode_image(steg, [&](int p) { reports << p; }).ok, hidden);
    QCOMPARE(reports, decode_reports);
}

// The companion sets up the image plug-ins itself and passes the message through byte for byte.
void TestImageMethod::companion_round_trip() {
    const QString carrier = path(QStringLiteral("cli.jpg"));
    QVERIFY(save(fixtures::make_rgb(40, 20), carrier, "jpeg"));
    QProcess encode;
    encode.start(cli_path(), {QStringLiteral("encode"), carrier, path(QStringLiteral("cli_steg.jpg")),
                              QStringLiteral("-m"), MESSAGE});
    QVERIFY(encode.waitForFinished(30000));
    QCOMPARE(encode.exitCode(), 0);
    QCOMPARE(encode.readAllStandardOutput(), path(QStringLiteral("cli_steg.png")).toLocal8Bit() + '\n');
    QProcess decode;
    decode.start(cli_path(), {QStringLiteral("decode"), path(QStringLiteral("cli_steg.png"))});
    QVERIFY(decode.waitForFinished(30000));
    QCOMPARE(decode.exitCode(), 0);
    QCOMPARE(decode.readAllStandardOutput(), MESSAGE.toUtf8());
}

QTEST_GUILESS_MAIN(TestImageMethod)
#include "tst_image_method.moc"
