// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/key_cost.h"
#include "crypto/protected_message.h"
#include "crypto/secret_bytes.h"
#include "decode_tab.h"
#include "encode_tab.h"
#include "file_argument.h"
#include "file_picker_row.h"
#include "fixtures.h"
#include "held_job.h"
#include "info_tab.h"
#include "main_window.h"
#include "passphrase_fields.h"
#include "recording_dialogs.h"
#include "stego_engine.h"
#include "worker.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <memory>

namespace {

const QString LOOKING = QStringLiteral("🔍  Looking for a hidden message…");
const QString NOTHING_FOUND = QStringLiteral("✔  No hidden message found.");

// Drags mime onto widget and drops it there, as a file manager would. Returns whether the drag
// was taken by the widget or one of its parents.
bool drag_and_drop(QWidget* widget, QMimeData* mime) {
    const QPoint centre = widget->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(centre, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

} // namespace

class TestHandedFiles final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void file_argument_data();
    void file_argument();
    void routes_handed_file_data();
    void routes_handed_file();
    void found_message_leaves_a_tab_the_user_chose();
    void protected_message_asks_for_passphrase();
    void closing_stops_a_look_without_asking();
    void drop_goes_to_tab_in_view_data();
    void drop_goes_to_tab_in_view();

private:
    QString _path(const QString& name) const { return _dir->filePath(name); }

    QTemporaryDir _settings_dir;
    std::unique_ptr<QTemporaryDir> _dir;
};

void TestHandedFiles::initTestCase() {
    // Keep the user's real settings out of reach before any QSettings exists.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_settings_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _settings_dir.path());
}

void TestHandedFiles::init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    fixtures::write_file(_path(QStringLiteral("notes.txt")), "Shopping list\nbread\n");
}

void TestHandedFiles::cleanup() {
    _dir.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// What Qt leaves of the command line once it has taken its own options.
void TestHandedFiles::file_argument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    const auto line = [](const char* text) { return QString::fromUtf8(text).split(u' '); };
    QTest::newRow("none") << line("quenvale") << QString();
    QTest::newRow("one") << line("quenvale /home/me/photo.png") << "/home/me/photo.png";
    QTest::newRow("several: the first") << line("quenvale a.png b.png") << "a.png";
    QTest::newRow("after --") << line("quenvale -- -odd.png") << "-odd.png";
    QTest::newRow("-- alone") << line("quenvale --") << QString();
    QTest::newRow("a later -- is a name") << line("quenvale a.png --") << "a.png";
}

void TestHandedFiles::file_argument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(quenvale::file_argument(arguments), file);
}

void TestHandedFiles::routes_handed_file_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // hidden in the file first; null: none
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("status"); // %1 is the file's native path
    QTest::newRow("text with a message") << "notes_steg.txt"
                                         << "meet at noon" << true << "✔  Message decoded (12 chars)";
    QTest::newRow("picture with a message") << "photo_steg.png"
                                            << "a🙂b" << true << "✔  Message decoded (3 chars)";
    QTest::newRow("empty message is a message") << "empty_steg.txt"
                                                << "" << true << "✔  Message decoded (0 chars)";
    QTest::newRow("text without a message") << "notes.txt" << QString() << true << NOTHING_FOUND;
    QTest::newRow("picture without a message") << "photo.png" << QString() << true << NOTHING_FOUND;
    QTest::newRow("other file without a message") << "data.bin" << QString() << true << NOTHING_FOUND;
    QTest::newRow("missing") << "gone.png" << QString() << false
                             << QStringLiteral("⚠  Cannot read %1: ") + fixtures::missing_file_reason();
    QTest::newRow("folder") << "folder" << QString() << false << "⚠  Cannot read %1: Is a directory";
}

// A file handed to the window fills both tabs' fields and is looked at in the background: the
// Encode tab shows meanwhile, the Decode tab with the message when there is one. No box is
// raised either way, and a file that cannot be read only says so.
void TestHandedFiles::routes_handed_file() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, opened);
    QFETCH(QString, status);

    const QString path = _path(name);
    if (name == u"folder")
        QVERIFY(QDir(_dir->path()).mkdir(name));
    else if (name == u"data.bin")
        fixtures::write_file(path, "some bytes");
    else if (name.startsWith(u"photo"))
        QVERIFY(fixtures::write_picture(_path(QStringLiteral("photo.png")), 40, 30));
    if (!message.isNull()) {
        const QString carrier =
            name.endsWith(u".png") ? _path(QStringLiteral("photo.png")) : _path(QStringLiteral("notes.txt"));
        QVERIFY(StegoEngine::encode(carrier, message, path).ok);
    }

    RecordingDialogs dialogs;
    MainWindow window;
    window.tabs->setCurrentWidget(window.info_tab);
    window.open_file(path);
    const QString shown = opened ? path : QString();
    QCOMPARE(window.encode_tab->carrier_picker->path_edit->text(), shown);
    QCOMPARE(window.decode_tab->steg_picker->path_edit->text(), shown);
    QCOMPARE(window.tabs->currentWidget(), opened ? static_cast<QWidget*>(window.encode_tab) : window.info_tab);
    if (opened) {
        // The look runs as a job of the Decode tab, which takes no second one meanwhile.
        QCOMPARE(window.status->currentMessage(), LOOKING);
        QVERIFY(!window.decode_tab->decode_btn->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(window.decode_tab->decode_btn->isEnabled(), 30000);
        QVERIFY(window.decode_tab->progress->isHidden());
    }

    QCOMPARE(window.status->currentMessage(),
             QString(status).replace(QStringLiteral("%1"), QDir::toNativeSeparators(path)));
    const bool found = !message.isNull();
    QCOMPARE(window.tabs->currentWidget(), !opened ? static_cast<QWidget*>(window.info_tab)
                                           : found ? static_cast<QWidget*>(window.decode_tab)
                                                   : window.encode_tab);
    QCOMPARE(window.decode_tab->result_edit->toPlainText(), found ? message : QString());
    QCOMPARE(window.decode_tab->copy_btn->isEnabled(), found);
    QVERIFY(dialogs.calls.isEmpty());
}

// A user who has moved to another tab while the look ran stays there.
void TestHandedFiles::found_message_leaves_a_tab_the_user_chose() {
    const QString steg = _path(QStringLiteral("notes_steg.txt"));
    QVERIFY(StegoEngine::encode(_path(QStringLiteral("notes.txt")), QStringLiteral("hi"), steg).ok);

    MainWindow window;
    window.open_file(steg);
    window.tabs->setCurrentWidget(window.info_tab);
    QTRY_COMPARE(window.status->currentMessage(), QStringLiteral("✔  Message decoded (2 chars)"));
    QCOMPARE(window.tabs->currentWidget(), static_cast<QWidget*>(window.info_tab));
    QCOMPARE(window.decode_tab->result_edit->toPlainText(), QStringLiteral("hi"));
}

// A protected message opens the Decode tab at its passphrase field, with nothing decrypted or raised.
void TestHandedFiles::protected_message_asks_for_passphrase() {
    const quenvale::KeyCostOverride cheap({1, 8});
    quenvale::SecretBytes passphrase;
    QVERIFY(quenvale::SecretBytes::from_text(QStringLiteral("tulip"), &passphrase).ok());
    QString block;
    QVERIFY(quenvale::protect_message(QStringLiteral("meet at noon"), passphrase, &block).ok());
    const QString steg = _path(QStringLiteral("notes_steg.txt"));
    QVERIFY(StegoEngine::encode(_path(QStringLiteral("notes.txt")), block, steg).ok);

    RecordingDialogs dialogs;
    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.open_file(steg);
    QTRY_COMPARE_WITH_TIMEOUT(
        window.status->currentMessage(),
        QStringLiteral("⚠  The hidden message is protected: type its passphrase and decode again."), 30000);
    QCOMPARE(window.tabs->currentWidget(), static_cast<QWidget*>(window.decode_tab));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.decode_tab->passphrase_fields->passphrase_edit));
    QCOMPARE(window.decode_tab->result_edit->toPlainText(), QString());
    QVERIFY(!window.decode_tab->copy_btn->isEnabled());
    QVERIFY(dialogs.calls.isEmpty());
}

// The look is the window's own errand: closing stops it without the question a user's job gets,
// and the window goes once it has ended.
void TestHandedFiles::closing_stops_a_look_without_asking() {
    // Without a message, every pixel is read: long enough to be held below.
    const QString picture = _path(QStringLiteral("big.bmp"));
    QVERIFY(fixtures::write_picture(picture, 2000, 1500));

    RecordingDialogs dialogs;
    dialogs.choice = 0; // "Finish", were it asked
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.open_file(picture);
    const QPointer<Worker> job = window.decode_tab->_worker;
    QVERIFY(job);
    HeldJob held(job.data());
    QVERIFY(held.wait_until_held());
    QVERIFY(window.decode_tab->looking());

    QVERIFY(!window.close());
    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(window.isVisible());
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(job.isNull(), 30000);
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(dialogs.calls.isEmpty());
}

void TestHandedFiles::drop_goes_to_tab_in_view_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("dragged"); // "file", "remote" or "text"
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("steg");
    QTest::addColumn<QString>("message");
    QTest::newRow("Encode, on a label") << 0 << "label"
                                        << "file"
                                        << "notes.txt" << QString() << QString();
    QTest::newRow("Encode, on the message") << 0 << "message"
                                            << "file"
                                            << "notes.txt" << QString() << QString();
    QTest::newRow("Encode, on the status bar") << 0 << "status"
                                               << "file"
                                               << "notes.txt" << QString() << QString();
    QTest::newRow("Encode, text on the message") << 0 << "message"
                                                 << "text" << QString() << QString() << "dropped words";
    QTest::newRow("Encode, remote address") << 0 << "label"
                                            << "remote" << QString() << QString() << QString();
    QTest::newRow("Decode, on the result") << 1 << "result"
                                           << "file" << QString() << "notes.txt" << QString();
    QTest::newRow("Decode, on a label") << 1 << "label"
                                        << "file" << QString() << "notes.txt" << QString();
    // The About tab has no field: the file is opened as if handed to the program.
    QTest::newRow("About") << 2 << "label"
                           << "file"
                           << "notes.txt"
                           << "notes.txt" << QString();
}

// A file dropped anywhere on the window lands in the path field of the tab in view, and only
// there; text dragged onto the message still goes into it.
void TestHandedFiles::drop_goes_to_tab_in_view() {
    QFETCH(int, tab);
    QFETCH(QString, target);
    QFETCH(QString, dragged);
    QFETCH(QString, carrier);
    QFETCH(QString, steg);
    QFETCH(QString, message);

    RecordingDialogs dialogs;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.tabs->setCurrentIndex(tab);
    QWidget* widget = window.status;
    if (target == u"message")
        widget = window.encode_tab->msg_edit->viewport();
    else if (target == u"result")
        widget = window.decode_tab->result_edit->viewport();
    else if (target == u"label")
        widget = window.tabs->currentWidget()->findChild<QLabel*>();
    QVERIFY(widget);

    QMimeData mime;
    if (dragged == u"file")
        mime.setUrls({QUrl::fromLocalFile(_path(QStringLiteral("notes.txt")))});
    else if (dragged == u"remote")
        mime.setUrls({QUrl(QStringLiteral("https://example.org/notes.txt"))});
    else
        mime.setText(message);
    QCOMPARE(drag_and_drop(widget, &mime), dragged != u"remote");

    const auto full = [&](const QString& name) { return name.isEmpty() ? name : _path(name); };
    QCOMPARE(window.encode_tab->carrier_picker->path_edit->text(), full(carrier));
    QCOMPARE(window.decode_tab->steg_picker->path_edit->text(), full(steg));
    QCOMPARE(window.encode_tab->msg_edit->toPlainText(), message);
    QCOMPARE(window.encode_tab->output_picker->path_edit->text(),
             carrier.isEmpty() ? QString() : QDir::toNativeSeparators(_path(QStringLiteral("notes_steg.txt"))));
    QCOMPARE(window.tabs->currentIndex(), tab == 2 ? 0 : tab);
    if (tab == 2)
        QTRY_COMPARE(window.status->currentMessage(), NOTHING_FOUND);
    QVERIFY(dialogs.calls.isEmpty());
}

QTEST_MAIN(TestHandedFiles)
#include "tst_handed_files.moc"
