// SPDX-License-Identifier: GPL-3.0-or-later
#include "create_splash.h"
#include "main_window.h"
#include "resource_path.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The window and the splash on a screen scaled by two, which leaves the offscreen platform's
// 800 x 800 pixel screen 400 x 400 units large: smaller than the window's usual minimum.
class TestScaleFactor final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void window_stays_on_screen();
    void splash_is_drawn_at_device_pixels();

private:
    QTemporaryDir _settings;
    QTemporaryDir _resources;
};

void TestScaleFactor::initTestCase() {
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _settings.path());
    QVERIFY(_resources.isValid());
    quenvale::set_resource_dir(_resources.path());
}

void TestScaleFactor::cleanup() {
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The first placement keeps the header and the tabs on the screen, and the whole window with them.
void TestScaleFactor::window_stays_on_screen() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    MainWindow window;
    QVERIFY2(available.contains(window.geometry()),
             qPrintable(QStringLiteral("window at %1,%2 %3 x %4 on a screen of %5 x %6")
                            .arg(window.x())
                            .arg(window.y())
                            .arg(window.width())
                            .arg(window.height())
                            .arg(available.width())
                            .arg(available.height())));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Shown, the frame adds its margins; the header and the tab bar stay below the top edge.
    QVERIFY(window.mapToGlobal(QPoint(0, 0)).y() >= available.top());
    QVERIFY(available.contains(window.tabs->tabBar()->mapToGlobal(QPoint(0, 0))));
}

// Drawn at the screen's pixel ratio the names are sharp: the picture has twice the pixels of its
// units. The 800 x 600 design does not fit the 400 x 400 units, so it shrinks to 400 x 300 of them,
// and the names stay in the bands the design gives, at half its units.
void TestScaleFactor::splash_is_drawn_at_device_pixels() {
    const std::unique_ptr<QSplashScreen> splash = quenvale::create_splash();
    QVERIFY(splash);
    const QPixmap picture = splash->pixmap();
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(400, 300));
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY(splash->width() <= available.width() && splash->height() <= available.height());
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(800, 600));

    int title_white = 0;
    int footer_white = 0;
    for (int y = 0; y < image.height(); ++y) {
        const bool in_title = y >= 40 && y < 101;
        const bool in_footer = y >= 500 && y < 551;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (in_title || in_footer)
                (in_title ? title_white : footer_white) += pixel == qRgb(255, 255, 255) ? 1 : 0;
            else if (pixel != qRgb(20, 20, 20))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 outside the bands is painted").arg(x).arg(y)));
        }
    }
    QVERIFY2(title_white > 100, qPrintable(QString::number(title_white)));
    QVERIFY2(footer_white > 20, qPrintable(QString::number(footer_white)));
}

int main(int argc, char** argv) {
    // Read once, when the application object starts.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaleFactor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scale_factor.moc"
