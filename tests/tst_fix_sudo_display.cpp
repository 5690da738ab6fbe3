// SPDX-License-Identifier: GPL-3.0-or-later
#include "fix_sudo_display.h"

#include <QTest>

// A null QByteArray stands for a variable that is not set at all.
class TestFixSudoDisplay final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults_data();
    void defaults();

private:
    static void set_variable(const char* name, const QByteArray& value);
    static QByteArray variable(const char* name);

    // Values found before each row, put back afterwards. Null records that the variable was unset,
    // so cleanup removes it instead of leaving it empty.
    QByteArray saved_display;
    QByteArray saved_platform;
};

void TestFixSudoDisplay::set_variable(const char* name, const QByteArray& value) {
    // Tests for null, not for empty: an empty value that is not null must be set as an empty
    // variable.
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value);
    }
}

QByteArray TestFixSudoDisplay::variable(const char* name) {
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
}

void TestFixSudoDisplay::init() {
    saved_display = variable("DISPLAY");
    saved_platform = variable("QT_QPA_PLATFORM");
}

// Runs after a failed or skipped row too, so changes to the environment never reach the next row.
void TestFixSudoDisplay::cleanup() {
    set_variable("DISPLAY", saved_display);
    set_variable("QT_QPA_PLATFORM", saved_platform);
}

void TestFixSudoDisplay::defaults_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("expected_display");
    QTest::addColumn<QByteArray>("expected_qpa");

    const QByteArray unset;
    // Not null, unlike the array above: it means a variable that is set to nothing.
    const QByteArray empty("");
    const QString linux = QStringLiteral("linux");
    QTest::newRow("linux, neither set") << linux << unset << unset << QByteArray(":0") << QByteArray("xcb");
    QTest::newRow("linux, display set") << linux << QByteArray(":1") << unset << QByteArray(":1") << QByteArray("xcb");
    QTest::newRow("linux, wayland chosen")
        << linux << unset << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland");
    QTest::newRow("linux, both set") << linux << QByteArray("host:2") << QByteArray("offscreen") << QByteArray("host:2")
                                     << QByteArray("offscreen");
    // The two variables treat empty differently. An empty DISPLAY counts as missing and becomes
    // ":0", while an empty QT_QPA_PLATFORM, in the next row, counts as a choice and is kept.
    QTest::newRow("linux, display empty") << linux << empty << unset << QByteArray(":0") << QByteArray("xcb");
    QTest::newRow("linux, platform empty") << linux << unset << empty << QByteArray(":0") << empty;
    // Other platforms are left alone. The FreeBSD row shows that even an empty DISPLAY, which
    // Linux would fill in, stays empty.
    QTest::newRow("windows") << QStringLiteral("winnt") << unset << unset << unset << unset;
    QTest::newRow("macos") << QStringLiteral("darwin") << unset << unset << unset << unset;
    QTest::newRow("freebsd, display empty") << QStringLiteral("freebsd") << empty << unset << empty << unset;
}

void TestFixSudoDisplay::defaults() {
    QFETCH(QString, platform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, expected_display);
    QFETCH(QByteArray, expected_qpa);
#ifdef Q_OS_WIN
    // qputenv with an empty value removes the variable on Windows, as Qt documents: the C
    // run-time takes "NAME=" as a request to remove it.
    if (display.isEmpty() != display.isNull() || qpa.isEmpty() != qpa.isNull())
        QSKIP("on Windows a variable cannot be set and empty");
#endif

    set_variable("DISPLAY", display);
    set_variable("QT_QPA_PLATFORM", qpa);
    quenvale::_fix_sudo_display(platform);

    // QByteArray compares null and empty as equal, so nullness is checked separately; otherwise a
    // variable set to nothing would pass for an unset one.
    QCOMPARE(variable("DISPLAY").isNull(), expected_display.isNull());
    QCOMPARE(variable("DISPLAY"), expected_display);
    QCOMPARE(variable("QT_QPA_PLATFORM").isNull(), expected_qpa.isNull());
    QCOMPARE(variable("QT_QPA_PLATFORM"), expected_qpa);
}

// Without a GUI application no platform plugin is loaded, so the test runs without a display and
// its QT_QPA_PLATFORM values do not affect the test program.
QTEST_GUILESS_MAIN(TestFixSudoDisplay)
#include "tst_fix_sudo_display.moc"
