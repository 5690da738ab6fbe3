// SPDX-License-Identifier: GPL-3.0-or-later
#include "create_splash.h"
#include "dark_style.h"
#include "resource_path.h"
#include "start_up.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestStartUp final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void prepare_application_data();
    void prepare_application();
    void splash_shows_messages_in_order();

private:
    std::unique_ptr<QTemporaryDir> resources;
};

void TestStartUp::init() {
    resources = std::make_unique<QTemporaryDir>();
    QVERIFY(resources->isValid());
    quenvale::set_resource_dir(resources->path());
}

void TestStartUp::cleanup() {
    QApplication::setWindowIcon(QIcon());
    quenvale::set_resource_dir(QString());
    resources.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestStartUp::prepare_application_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("has_icon");
    QTest::newRow("no resources") << QStringList() << false;
    QTest::newRow("icon.ico") << QStringList{QStringLiteral("icon.ico")} << true;
    // Only the window takes icon.png; the application's icon is icon.ico alone.
    QTest::newRow("icon.png only") << QStringList{QStringLiteral("icon.png")} << false;
}

void TestStartUp::prepare_application() {
    QFETCH(QStringList, files);
    QFETCH(bool, has_icon);

    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const QString& file : files) {
        QVERIFY(picture.save(quenvale::_resource_path(file)));
    }

    quenvale::prepare_application(*qApp);
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Quenvale"));
    QCOMPARE(QApplication::organizationName(), QStringLiteral("Tarnwick"));
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral("1.0.0"));
    QCOMPARE(qApp->styleSheet(), quenvale::DARK_STYLE);
    QCOMPARE(!QApplication::windowIcon().isNull(), has_icon);
}

void TestStartUp::splash_shows_messages_in_order() {
    const std::unique_ptr<QSplashScreen> splash = quenvale::create_splash();
    QVERIFY(splash);
    QSignalSpy shown(splash.get(), &QSplashScreen::messageChanged);

    quenvale::play_start_up_messages(splash.get(), std::chrono::milliseconds(0));

    const QString lift(10, QLatin1Char('\n'));
    const QStringList expected = {
        lift + QStringLiteral("Initializing steganography engine…"),
        lift + QStringLiteral("Loading cryptographic routines…"),
        lift + QStringLiteral("Preparing pixel manipulation…"),
        lift + QStringLiteral("Checking audio codecs…"),
        lift + QStringLiteral("Almost ready…"),
    };
    QStringList messages;
    for (const QList<QVariant>& signal : shown) {
        messages << signal.at(0).toString();
    }
    QCOMPARE(messages, expected);
}

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
