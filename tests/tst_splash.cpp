// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_info.h"
#include "create_splash.h"
#include "resource_path.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

const QRgb SURFACE = qRgb(20, 20, 20);
const QRgb WHITE = qRgb(255, 255, 255);

// Never white, and different in every neighbouring pixel, so any scaling or repainting shows.
QRgb pattern(int x, int y) {
    return qRgb(x % 200, y % 200, 60);
}

} // namespace

class TestSplash final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void picture_data();
    void picture();
    void failure_is_reported();
    void stays_on_top();

private:
    std::unique_ptr<QTemporaryDir> resources;
};

void TestSplash::init() {
    resources = std::make_unique<QTemporaryDir>();
    QVERIFY(resources->isValid());
    quenvale::set_resource_dir(resources->path());
}

void TestSplash::cleanup() {
    quenvale::set_resource_dir(QString());
    resources.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestSplash::picture_data() {
    // kind: "none" (no splash.png), "damaged", "plain" (one colour) or "pattern".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("file_size");
    QTest::addColumn<QSize>("expected_size");
    QTest::addColumn<QRgb>("expected_background");

    const QSize full(800, 600);
    const QRgb blue = qRgb(10, 30, 120);
    QTest::newRow("no file") << "none" << QSize() << full << SURFACE;
    QTest::newRow("damaged file") << "damaged" << QSize() << full << SURFACE;
    QTest::newRow("twice as large") << "plain" << QSize(1600, 1200) << full << blue;
    QTest::newRow("wide") << "plain" << QSize(900, 450) << QSize(800, 400) << blue;
    QTest::newRow("small") << "plain" << QSize(400, 300) << full << blue;
    QTest::newRow("exact size") << "pattern" << full << full << QRgb(0);
}

void TestSplash::picture() {
    QFETCH(QString, kind);
    QFETCH(QSize, file_size);
    QFETCH(QSize, expected_size);
    QFETCH(QRgb, expected_background);

    const QString path = quenvale::_resource_path(QStringLiteral("splash.png"));
    if (kind == QLatin1String("damaged")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n but the rest is not a picture");
    } else if (kind != QLatin1String("none")) {
        QImage source(file_size, QImage::Format_RGB32);
        source.fill(expected_background);
        if (kind == QLatin1String("pattern")) {
            for (int y = 0; y < source.height(); ++y) {
                for (int x = 0; x < source.width(); ++x) {
                    source.setPixel(x, y, pattern(x, y));
                }
            }
        }
        QVERIFY(source.save(path));
    }

    const std::unique_ptr<QSplashScreen> splash = quenvale::create_splash();
    QVERIFY(splash);
    const QImage image = splash->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), expected_size);

    // The name fills the band from y 40 to 100, the maker's the band 100 to 50 above the bottom;
    // everywhere else the background shows unchanged.
    const int footer_top = image.height() - 100;
    const int footer_bottom = image.height() - 50;
    int title_white = 0;
    int footer_white = 0;
    for (int y = 0; y < image.height(); ++y) {
        const bool in_title = y >= 40 && y <= 100;
        const bool in_footer = y >= footer_top && y <= footer_bottom;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (in_title || in_footer) {
                (in_title ? title_white : footer_white) += pixel == WHITE ? 1 : 0;
                continue;
            }
            const QRgb background = kind == QLatin1String("pattern") ? pattern(x, y) : expected_background;
            if (pixel != background) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3 instead of the background %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(pixel, 0, 16)
                                     .arg(background, 0, 16)));
            }
        }
    }
    QVERIFY2(title_white > 100, qPrintable(QString::number(title_white)));
    QVERIFY2(footer_white > 20, qPrintable(QString::number(footer_white)));
}

void TestSplash::failure_is_reported() {
    std::ostringstream out;
    std::streambuf* const standard_output = std::cout.rdbuf(out.rdbuf());
    const std::unique_ptr<QSplashScreen> splash =
        quenvale::splash_from([]() -> QPixmap { throw std::runtime_error("out of paint"); });
    std::cout.rdbuf(standard_output);

    QVERIFY(!splash);
    QCOMPARE(out.str(), std::string("Splash error: out of paint\n"));
}

void TestSplash::stays_on_top() {
    const std::unique_ptr<QSplashScreen> splash = quenvale::create_splash();
    QVERIFY(splash);
    QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
