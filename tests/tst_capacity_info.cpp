// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "has_image_lib.h"
#include "stego_engine.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

using fixtures::make_wav;
using fixtures::WavLayout;

class TestCapacityInfo final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void capacity_data();
    void capacity();
    void image_without_image_library();

private:
    QTemporaryDir _dir;
};

namespace {

// An image of 40 × 20 pixels in the given form, written by Qt.
QByteArray qt_written(QImage::Format form, const QByteArray& format, int quality = -1) {
    QImage image = fixtures::make_rgb(40, 20).convertToFormat(form);
    if (form == QImage::Format_ARGB32)
        image.setPixel(0, 0, qRgba(1, 2, 3, 100));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray wav_of_frames(quint16 channels, qint64 frames) {
    WavLayout layout;
    layout.channels = channels;
    layout.samples = QByteArray(frames * channels * 2, '\0');
    return make_wav(layout);
}

} // namespace

void TestCapacityInfo::initTestCase() {
    QVERIFY(quenvale::HAS_IMAGE_LIB);
}

// 40 × 20 pixels hold 2,400 bits in three channels, 1,600 in two and 800 in one; the stored
// form counts, not the RGB form hiding converts to.
void TestCapacityInfo::capacity_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("expected");
    const QString three = QStringLiteral("~300 bytes (image LSB)");
    const QString two = QStringLiteral("~200 bytes (image LSB)");
    const QString one = QStringLiteral("~100 bytes (image LSB)");

    QTest::newRow("RGB PNG") << "rgb.png" << qt_written(QImage::Format_RGB32, "png") << three;
    QTest::newRow("RGBA PNG") << "rgba.png" << qt_written(QImage::Format_ARGB32, "png") << three;
    QTest::newRow("grey PNG") << "grey.png" << qt_written(QImage::Format_Grayscale8, "png") << one;
    QTest::newRow("palette PNG") << "palette.png" << qt_written(QImage::Format_Indexed8, "png") << one;
    QTest::newRow("grey with alpha PNG") << "ga.png" << fixtures::make_png(40, 20, 4, QByteArray(40 * 20 * 2, 'g'))
                                         << two;
    QTest::newRow("bilevel PNG") << "mono.png" << qt_written(QImage::Format_Mono, "png") << one;
    QTest::newRow("RGB BMP") << "rgb.bmp" << qt_written(QImage::Format_RGB32, "bmp") << three;
    QTest::newRow("palette BMP") << "palette.bmp" << qt_written(QImage::Format_Indexed8, "bmp") << one;
    QTest::newRow("RGB TIFF") << "rgb.tif" << qt_written(QImage::Format_RGB32, "tiff") << three;
    QTest::newRow("RGBA TIFF") << "rgba.tiff" << qt_written(QImage::Format_ARGB32, "tiff") << three;
    QTest::newRow("grey with alpha TIFF") << "ga.tif" << fixtures::make_grey_alpha_tiff(40, 20) << two;
    QTest::newRow("GIF") << "anim.gif"
                         << fixtures::make_gif(40, 20, {qRgb(0, 0, 0), qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3)},
                                               {QByteArray(800, '\1'), QByteArray(800, '\2')})
                         << one;
    QTest::newRow("RGB JPEG") << "rgb.jpg" << qt_written(QImage::Format_RGB32, "jpeg") << three;
    QTest::newRow("grey JPEG") << "grey.jpeg" << qt_written(QImage::Format_Grayscale8, "jpeg") << one;
    QTest::newRow("CMYK JPEG") << "cmyk.jpg" << fixtures::make_jpeg_header(40, 20, 4) << three;
    QTest::newRow("WebP lossy") << "lossy.webp" << qt_written(QImage::Format_RGB32, "webp") << three;
    QTest::newRow("WebP lossy with alpha") << "lossy_alpha.webp" << qt_written(QImage::Format_ARGB32, "webp") << three;
    QTest::newRow("WebP lossless") << "lossless.webp" << qt_written(QImage::Format_RGB32, "webp", 100) << three;
    QTest::newRow("WebP lossless with alpha")
        << "lossless_alpha.webp" << qt_written(QImage::Format_ARGB32, "webp", 100) << three;
    QTest::newRow("PNG named .jpg opens by content")
        << "png.jpg" << qt_written(QImage::Format_Grayscale8, "png") << one;
    // Only the header is read, but the file must be large enough to hold what it declares.
    QTest::newRow("large picture, header only")
        << "large.png" << fixtures::make_png(30000, 10000, 2, {}) + QByteArray(40 * 1024, '\0')
        << QStringLiteral("~112,500,000 bytes (image LSB)");
    QTest::newRow("large picture, header only, file too small to hold it")
        << "large.png" << fixtures::make_png(30000, 10000, 2, {}) << QStringLiteral("Unknown");
    QTest::newRow("not an image") << "x.png" << QByteArray("not an image") << "Unknown";
    QTest::newRow("empty image file") << "empty.png" << QByteArray() << "Unknown";
    QTest::newRow("missing image") << "missing.bmp" << QByteArray("-") << "Unknown";

    QTest::newRow("WAV mono 800 frames") << "mono.wav" << wav_of_frames(1, 800) << "~100 bytes (audio LSB)";
    QTest::newRow("WAV stereo 800 frames") << "stereo.wav" << wav_of_frames(2, 800) << "~100 bytes (audio LSB)";
    QTest::newRow("WAV thousands") << "long.wav" << wav_of_frames(1, 8 * 12345) << "~12,345 bytes (audio LSB)";
    WavLayout wide;
    wide.bits = 24;
    wide.samples = QByteArray(3 * 80, '\0');
    QTest::newRow("WAV 24-bit still counts frames") << "wide.wav" << make_wav(wide) << "~10 bytes (audio LSB)";
    WavLayout float_wav;
    float_wav.tag = 3;
    float_wav.bits = 32;
    float_wav.samples = QByteArray(400, '\0');
    QTest::newRow("WAV float") << "float.wav" << make_wav(float_wav) << "Unknown";
    WavLayout truncated;
    truncated.samples = QByteArray(100, '\0');
    truncated.declared_data = 1000;
    QTest::newRow("WAV cut short") << "short.wav" << make_wav(truncated) << "Unknown";
    QTest::newRow("not a WAV") << "x.wav" << QByteArray("RIFX....") << "Unknown";
    QTest::newRow("missing WAV") << "missing.wav" << QByteArray("-") << "Unknown";
}

void TestCapacityInfo::capacity() {
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, expected);
    const QString path = _dir.filePath(name);
    if (contents != "-")
        fixtures::write_file(path, contents);
    QCOMPARE(StegoEngine::capacity_info(path), expected);
}

// Without Qt's image plug-ins a picture is just another file.
void TestCapacityInfo::image_without_image_library() {
    const QString path = _dir.filePath(QStringLiteral("nolib.png"));
    const QByteArray png = qt_written(QImage::Format_RGB32, "png");
    fixtures::write_file(path, png);
    const quenvale::ImageLibOverride missing(false);
    const QString text = StegoEngine::capacity_info(path);
    QCOMPARE(text, QStringLiteral("Unlimited (EOF append, carrier %1 B)").arg(png.size()));
}

QTEST_GUILESS_MAIN(TestCapacityInfo)
#include "tst_capacity_info.moc"
