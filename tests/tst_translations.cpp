// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_sections.h"
#include "create_splash.h"
#include "encode_tab.h"
#include "load_translation.h"
#include "main_window.h"
#include "start_up.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

// Checks that the visible texts follow the locale. Each row loads the translation for one locale,
// then builds the encode tab, the main window and the splash screen and compares one text from
// each, plus a title from the about sections. The loaded translation is shared by the whole
// application, so the order of the rows matters, and settings are redirected to a temporary folder
// before the first window is built.
class TestTranslations final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void window_follows_locale_data();
    void window_follows_locale();

private:
    QTemporaryDir _settings_dir;
};

void TestTranslations::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_settings_dir.isValid());
    // setPath() does not affect QSettings objects that already exist, so it has to come before the
    // tests create windows.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _settings_dir.path());
}

void TestTranslations::cleanup() {
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestTranslations::cleanupTestCase() {
    // The C locale has no translation, hence false.
    QVERIFY(!quenvale::load_translation(QLocale::c()));
}

// The rows run in order, so the rows after the German one also show that English comes back.
void TestTranslations::window_follows_locale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("about");
    QTest::addColumn<QString>("splash");

    const QStringList english = {QStringLiteral("⚡  ENCODE MESSAGE"), QStringLiteral("🔍  Decode"),
                                 QStringLiteral("⚠  Please select a carrier file."), QStringLiteral("Tips"),
                                 QStringLiteral("Almost ready…")};
    const QStringList german = {QStringLiteral("⚡  NACHRICHT VERSTECKEN"), QStringLiteral("🔍  Auslesen"),
                                QStringLiteral("⚠  Bitte wählen Sie eine Trägerdatei aus."), QStringLiteral("Tipps"),
                                QStringLiteral("Gleich geschafft…")};
    // The texts must stand in the order of the last five columns: button, tab, refusal, about,
    // splash.
    const auto row = [](const char* name, const QLocale& locale, bool translated, const QStringList& texts) {
        QTest::newRow(name) << locale << translated << texts[0] << texts[1] << texts[2] << texts[3] << texts[4];
    };
    row("German", QLocale(QLocale::German, QLocale::Germany), true, german);
    row("C", QLocale::c(), false, english);
    // There is German for Germany only in the row above, yet Austria must get it too: the language
    // decides, not the country.
    row("Austrian German", QLocale(QLocale::German, QLocale::Austria), true, german);
    row("American English", QLocale(QLocale::English, QLocale::UnitedStates), false, english);
    row("French, not translated", QLocale(QLocale::French, QLocale::France), false, english);
}

void TestTranslations::window_follows_locale() {
    QFETCH(QLocale, locale);
    QFETCH(bool, translated);
    QFETCH(QString, button);
    QFETCH(QString, tab);
    QFETCH(QString, refusal);
    QFETCH(QString, about);
    QFETCH(QString, splash);

    // Must come before the widgets are built, since they are expected to show the new language
    // from the start.
    QCOMPARE(quenvale::load_translation(locale), translated);

    EncodeTab encode_tab;
    QCOMPARE(encode_tab.encode_btn->text(), button);
    QSignalSpy status(&encode_tab, &EncodeTab::status_msg);
    // No carrier has been chosen, so the click is refused and sends exactly one status message,
    // whose first argument is the text.
    encode_tab.encode_btn->click();
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first().first().toString(), refusal);

    const MainWindow window;
    QCOMPARE(window.tabs->tabText(1), tab);
    QCOMPARE(quenvale::about_sections().last().title, about);

    const std::unique_ptr<QSplashScreen> screen = quenvale::create_splash();
    QVERIFY(screen);
    // With no pause between them the messages run through at once, and the last one stays on the
    // screen to be compared.
    quenvale::play_start_up_messages(screen.get(), std::chrono::milliseconds(0));
    QCOMPARE(screen->message().trimmed(), splash);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
