#include "app_info.h"
#include "decode_tab.h"
#include "encode_tab.h"
#include "file_picker_row.h"
#include "has_image_lib.h"
#include "info_tab.h"
#include "main_window.h"
#include "recording_dialogs.h"
#include "resource_path.h"
#include "stego_engine.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cmath>

namespace {

// Where a new window belongs: 800 x 640, centred on the primary screen's available area.
QPoint first_run_position() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    return {static_cast<int>(std::floor((available.width() - 800) / 2.0)),
            static_cast<int>(std::floor((available.height() - 640) / 2.0))};
}

} // namespace

class TestMainWindow final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layout();
    void first_run_placement();
    void geometry_survives_restart();
    void rejected_geometry_data();
    void rejected_geometry();
    void icon_data();
    void icon();
    void image_warning_data();
    void image_warning();
    void status_texts_expire();
    void screens_report_to_status_bar();
    void closing_waits_for_running_job();

private:
    QTemporaryDir settings_dir;
    std::unique_ptr<QTemporaryDir> resources;
};

void TestMainWindow::initTestCase() {
    // Keep the user's real settings out of reach before any QSettings exists.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settings_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
}

void TestMainWindow::init() {
    QSettings(ORG_NAME, APP_NAME).clear();
    resources = std::make_unique<QTemporaryDir>();
    QVERIFY(resources->isValid());
    quenvale::set_resource_dir(resources->path());
}

void TestMainWindow::cleanup() {
    quenvale::set_resource_dir(QString());
    resources.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestMainWindow::layout() {
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Quenvale  v1.0.0"));
    QCOMPARE(window.status->currentMessage(), QStringLiteral("Ready."));

    QCOMPARE(window.tabs->count(), 3);
    QCOMPARE(window.tabs->widget(0), static_cast<QWidget*>(window.encode_tab));
    QCOMPARE(window.tabs->widget(1), static_cast<QWidget*>(window.decode_tab));
    QCOMPARE(window.tabs->widget(2), static_cast<QWidget*>(window.info_tab));
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("⚡  Encode"));
    QCOMPARE(window.tabs->tabText(1), QStringLiteral("🔍  Decode"));
    QCOMPARE(window.tabs->tabText(2), QStringLiteral("ℹ   About"));

    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("header_label"))->text(), QStringLiteral("Quenvale"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("sub_label"))->text(), QStringLiteral("Tarnwick  ·  v1.0.0"));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(300, 200);
    QCOMPARE(window.size(), QSize(680, 560));
}

void TestMainWindow::first_run_placement() {
    const MainWindow window;
    QCOMPARE(window.size(), QSize(800, 640));
    QCOMPARE(window.pos(), first_run_position());
}

void TestMainWindow::geometry_survives_restart() {
    // Inside the offscreen screen and clear of its top edge, so that the restore need not move it.
    const QRect closed_at(40, 30, 700, 560);
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(closed_at);
        QTRY_COMPARE(window.geometry(), closed_at);
        QVERIFY(window.close());
    }
    QVERIFY(!QSettings(ORG_NAME, APP_NAME).value(QStringLiteral("geometry")).toByteArray().isEmpty());

    const MainWindow reopened;
    QCOMPARE(reopened.geometry(), closed_at);
}

void TestMainWindow::rejected_geometry_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("empty value") << QByteArray("");
    QTest::newRow("not a geometry") << QByteArray("definitely not a saved geometry");
    QTest::newRow("wrong type") << QByteArray(1, '\x01');
}

void TestMainWindow::rejected_geometry() {
    QFETCH(QByteArray, stored);
    QSettings(ORG_NAME, APP_NAME).setValue(QStringLiteral("geometry"), stored);

    const MainWindow window;
    QCOMPARE(window.size(), QSize(800, 640));
    QCOMPARE(window.pos(), first_run_position());
}

void TestMainWindow::icon_data() {
    QTest::addColumn<bool>("with_ico");
    QTest::addColumn<bool>("with_png");
    QTest::addColumn<QColor>("expected");

    const QColor ico_colour(Qt::blue);
    const QColor png_colour(Qt::green);
    QTest::newRow("no files") << false << false << QColor();
    QTest::newRow("png only") << false << true << png_colour;
    QTest::newRow("ico only") << true << false << ico_colour;
    QTest::newRow("ico wins over png") << true << true << ico_colour;
}

void TestMainWindow::icon() {
    QFETCH(bool, with_ico);
    QFETCH(bool, with_png);
    QFETCH(QColor, expected);

    QImage picture(32, 32, QImage::Format_RGB32);
    if (with_ico) {
        picture.fill(Qt::blue);
        QVERIFY(picture.save(quenvale::_resource_path(QStringLiteral("icon.ico")), "ICO"));
    }
    if (with_png) {
        picture.fill(Qt::green);
        QVERIFY(picture.save(quenvale::_resource_path(QStringLiteral("icon.png")), "PNG"));
    }

    const MainWindow window;
    if (!expected.isValid()) {
        QVERIFY(window.windowIcon().isNull());
        return;
    }
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), expected);
}

void TestMainWindow::image_warning_data() {
    QTest::addColumn<bool>("has_image_lib");
    QTest::addColumn<QString>("warning");
    QTest::newRow("plugins present") << true << QString();
    QTest::newRow("plugins missing") << false
                                     << QStringLiteral("⚠  Qt image plugins not installed — image steg disabled");
}

void TestMainWindow::image_warning() {
    QFETCH(bool, has_image_lib);
    QFETCH(QString, warning);

    const quenvale::ImageLibOverride forced(has_image_lib);
    const MainWindow window;

    QStringList warnings;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("⚠"))) {
            warnings << label->text();
        }
    }
    QCOMPARE(warnings, warning.isNull() ? QStringList() : QStringList{warning});
}

void TestMainWindow::status_texts_expire() {
    MainWindow window;
    window._show_status(QStringLiteral("⚠  first"), 100);
    QCOMPARE(window.status->currentMessage(), QStringLiteral("⚠  first"));

    // The new text replaces the old one at once, and the old text's timeout no longer applies.
    window._show_status(QStringLiteral("✔  second"), 1000);
    QCOMPARE(window.status->currentMessage(), QStringLiteral("✔  second"));
    QTest::qWait(300);
    QCOMPARE(window.status->currentMessage(), QStringLiteral("✔  second"));

    // After its own timeout the bar is empty: "Ready." does not come back.
    QTRY_COMPARE_WITH_TIMEOUT(window.status->currentMessage(), QString(), 5000);
}

void TestMainWindow::screens_report_to_status_bar() {
    MainWindow window;
    emit window.encode_tab->status_msg(QStringLiteral("from encode"), 60000);
    QCOMPARE(window.status->currentMessage(), QStringLiteral("from encode"));
    emit window.decode_tab->status_msg(QStringLiteral("from decode"), 60000);
    QCOMPARE(window.status->currentMessage(), QStringLiteral("from decode"));
}

// A job still running when the window closes finishes its output before close returns.
void TestMainWindow::closing_waits_for_running_job() {
    QTemporaryDir dir;
    // Noise keeps the PNG writer busy long enough for the close to come first.
    QImage noise(3000, 2000, QImage::Format_RGB888);
    for (int y = 0; y < noise.height(); ++y)
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.bytesPerLine() / 4);
    const QString carrier = dir.filePath(QStringLiteral("noise.bmp"));
    QVERIFY(noise.save(carrier));
    const QString output = dir.filePath(QStringLiteral("noise_steg.png"));

    RecordingDialogs dialogs;
    MainWindow window;
    window.show();
    window.encode_tab->carrier_picker->set_path(carrier);
    window.encode_tab->output_picker->set_path(output);
    window.encode_tab->msg_edit->setPlainText(QStringLiteral("finished before exit"));
    QTest::mouseClick(window.encode_tab->encode_btn, Qt::LeftButton);
    QVERIFY(!window.encode_tab->encode_btn->isEnabled());
    QVERIFY(!QFile::exists(output));
    QVERIFY(window.close());
    QVERIFY(QFile::exists(output));
    QCOMPARE(StegoEngine::decode(output).text, QStringLiteral("finished before exit"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
