// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/protected_message.h"
#include "encode_tab.h"
#include "file_picker_row.h"
#include "fixtures.h"
#include "group_thousands.h"
#include "passphrase/hidden_method.h"
#include "passphrase_edit.h"
#include "passphrase_fields.h"
#include "recording_dialogs.h"
#include "stego_engine.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

// Drives a real EncodeTab as a user would, by setting paths, typing and clicking, and then reads
// its labels, its status_msg signal and the message boxes caught by RecordingDialogs. Encoding and
// room counting run on threads and their results arrive through the event loop, so tests either
// wait for them or deliberately look before the loop has turned. Every test and every data row
// starts in a fresh folder made by init, holding notes.txt. Where RecordingDialogs is used it is
// declared before the tab, so it is destroyed after it and still catches a late box.
class TestEncodeTab final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void starts_idle();
    void lays_out_top_to_bottom();
    void proposes_output_data();
    void proposes_output();
    void missing_carrier_leaves_output_alone();
    void changed_carrier_overwrites_edited_output();
    void passphrase_keeps_jpeg_data();
    void passphrase_keeps_jpeg();
    void jpeg_refused_as_png();
    void refuses_data();
    void refuses();
    void failed_encode_shows_engine_text_data();
    void failed_encode_shows_engine_text();
    void tab_key_leaves_message_editor();
    void pasted_rich_text_loses_formatting();
    void counts_message_data();
    void counts_message();
    void counts_room_in_background_data();
    void counts_room_in_background();
    void drops_room_of_carrier_left_data();
    void drops_room_of_carrier_left();
    void destroyed_while_counting_room();
    void trailing_spaces_in_carrier_path();
    void spaces_are_hidden_unchanged_data();
    void spaces_are_hidden_unchanged();
    void second_job_right_after_first();
    void jpeg_named_output_becomes_png();
    void waits_for_running_job();
    void destructor_waits_for_running_job();

private:
    QString _path(const QString& name) const { return _dir->filePath(name); }
    // Fills the fields, clicks the button and waits for the job's status text.
    QString _encode(EncodeTab& tab, const QString& carrier, const QString& message, const QString& output);
    // Starts hiding "hi" in a 48 MiB end-of-file carrier of fill bytes, big enough that the job
    // is still running when the test goes on; gives the size its steg file must have.
    qint64 _start_big_encode(EncodeTab& tab, char fill);

    // Replaced by init before each test or row, which also deletes the previous folder and the
    // files in it.
    std::unique_ptr<QTemporaryDir> _dir;
    // Set once in initTestCase and restored by cleanup, because a test may make the temporary
    // folder the working folder.
    QString _start_dir;
};

namespace {

// The counter for "hi" with a passphrase, as it stands once carrier's room has arrived.
QString counter_for(const QString& carrier) {
    // Takes the expected number from the engine's own count, so the tests do not fix a figure for
    // each fixture. quiet_bits is only there because the call fills it.
    StegoEngine::MessageRoom room;
    qint64 quiet_bits = 0;
    // The order matters: the room is counted only for a carrier that can take the hidden form, and
    // room is read below only after that count succeeded. In the other cases the two message bytes
    // are shown as the size of their protected block.
    if (!quenvale::takes_hidden_form(carrier) || !quenvale::hidden_room(carrier, &room, &quiet_bits).ok())
        return QStringLiteral("2 chars / 2 bytes, %1 bytes protected").arg(quenvale::protected_block_bytes(2));
    return QStringLiteral("2 chars / 2 bytes, room for %1 hidden").arg(quenvale::group_thousands(room.most_bytes));
}

} // namespace

void TestEncodeTab::initTestCase() {
    _start_dir = QDir::currentPath();
}

// Qt Test runs this before each test and each data row. The text is 14 + 6 = 20 bytes long, the
// "carrier 20 B" that a later test expects, so changing it breaks that test.
void TestEncodeTab::init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    fixtures::write_file(_path(QStringLiteral("notes.txt")), "Shopping list\nbread\n");
}

void TestEncodeTab::cleanup() {
    // Must come before the next init deletes the folder, which some systems refuse while it is the
    // working folder.
    QDir::setCurrent(_start_dir);
    // Tabs are locals of the tests and are gone by now, so a window still listed here has leaked
    // and could disturb the tests that follow.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The carrier is set before the output because choosing a carrier writes a proposed output into
// the other picker; in the reverse order the proposal would replace the requested path. The spy is
// attached before the click so that a status sent at once is counted too. After 30 seconds without
// a status a marker text comes back, so the caller's comparison fails with something readable.
QString TestEncodeTab::_encode(EncodeTab& tab, const QString& carrier, const QString& message, const QString& output) {
    QSignalSpy status(&tab, &EncodeTab::status_msg);
    tab.carrier_picker->set_path(carrier);
    tab.msg_edit->setPlainText(message);
    tab.output_picker->set_path(output);
    QTest::mouseClick(tab.encode_btn, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return status.count() == 1; }, 30000))
        return QStringLiteral("(no status)");
    return status.at(0).at(0).toString();
}

// The design's texts, style hooks and starting states, one row a value.
void TestEncodeTab::starts_idle() {
    EncodeTab tab;
    // The boxes come back in child order, which the indexes below rely on. The size check runs
    // first so that at(2) cannot go out of range.
    const QList<QGroupBox*> boxes = tab.findChildren<QGroupBox*>();
    QCOMPARE(boxes.size(), 3);
    const auto* note = boxes.at(2)->findChild<QLabel*>();
    QVERIFY(note);
    // The bar is tested with isHidden() because the tab is not shown here: isVisible() would be
    // false for every child, whether hidden on purpose or not.
    const fixtures::Expected table[] = {
        {"carrier box", boxes.at(0)->title(), QStringLiteral("Carrier File  (the host)")},
        {"message box", boxes.at(1)->title(), QStringLiteral("Secret Message")},
        {"output box", boxes.at(2)->title(), QStringLiteral("Output File")},
        {"carrier placeholder", tab.carrier_picker->path_edit->placeholderText(),
         QStringLiteral("Select file to hide message in…")},
        {"output placeholder", tab.output_picker->path_edit->placeholderText(),
         QStringLiteral("Where to save the steg file…")},
        {"message placeholder", tab.msg_edit->placeholderText(), QStringLiteral("Type your secret message here…")},
        {"capacity", tab.capacity_label->text(), QStringLiteral("Capacity: —")},
        {"capacity style", tab.capacity_label->objectName(), QStringLiteral("info_label")},
        {"method", tab.method_label->text(), QStringLiteral("Method: —")},
        {"method style", tab.method_label->objectName(), QStringLiteral("sub_label")},
        {"counter", tab.char_label->text(), QStringLiteral("0 chars / 0 bytes")},
        {"counter style", tab.char_label->objectName(), QStringLiteral("sub_label")},
        {"note", note->text(), QStringLiteral("ℹ  JPEG and GIF carriers will be saved as PNG to preserve LSB data.")},
        {"note style", note->objectName(), QStringLiteral("info_label")},
        {"note wraps", note->wordWrap(), true},
        {"button", tab.encode_btn->text(), QStringLiteral("⚡  ENCODE MESSAGE")},
        {"button style", tab.encode_btn->objectName(), QStringLiteral("primary_btn")},
        {"button enabled", tab.encode_btn->isEnabled(), true},
        {"bar hidden", tab.progress->isHidden(), true},
        {"bar value", tab.progress->value(), 0},
        {"bar maximum", tab.progress->maximum(), 100},
    };
    // The loop stops at the first row that differs, and row.what names it in the log.
    for (const fixtures::Expected& row : table)
        QVERIFY2(row.actual == row.expected, row.what);
}

// As shown: the boxes, the bar and the button from top to bottom, clear of the edges, the
// button centred and wide; a short window does not squeeze the message editor.
void TestEncodeTab::lays_out_top_to_bottom() {
    EncodeTab tab;
    // An idle tab keeps the bar hidden, and a hidden widget takes no room in a layout, so it is
    // shown here to have its place checked as well.
    tab.progress->show();
    tab.resize(680, 300);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    const QList<QGroupBox*> boxes = tab.findChildren<QGroupBox*>();
    QVERIFY(fixtures::stacked_inside(fixtures::page_of(&tab),
                                     {boxes.at(0), boxes.at(1), boxes.at(2), tab.progress, tab.encode_btn}));
    QVERIFY(fixtures::centred_in(fixtures::page_of(&tab), tab.encode_btn));
    QVERIFY(tab.encode_btn->width() >= 200);
    QVERIFY(tab.msg_edit->height() >= 100);
}

// "_steg" goes before the last dot only, so archive.tar.gz becomes archive.tar_steg.gz and a name
// without a dot just gets it at the end. JPEG and GIF names turn into .png; other extensions keep
// their spelling, as in notes_steg.TXT, though they are matched without regard to case.
void TestEncodeTab::proposes_output_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("output");
    QTest::newRow("jpeg upper case") << "photo.JPG"
                                     << "IMAGE LSB"
                                     << "photo_steg.png";
    QTest::newRow("jpeg long form") << "shot.jpeg"
                                    << "IMAGE LSB"
                                    << "shot_steg.png";
    QTest::newRow("gif") << "anim.gif"
                         << "IMAGE LSB"
                         << "anim_steg.png";
    QTest::newRow("png") << "map.png"
                         << "IMAGE LSB"
                         << "map_steg.png";
    QTest::newRow("wav") << "song.wav"
                         << "AUDIO LSB"
                         << "song_steg.wav";
    QTest::newRow("text, case kept") << "notes.TXT"
                                     << "Zero-width Unicode"
                                     << "notes_steg.TXT";
    QTest::newRow("no extension") << "README"
                                  << "EOF binary append"
                                  << "README_steg";
    QTest::newRow("two dots") << "archive.tar.gz"
                              << "EOF binary append"
                              << "archive.tar_steg.gz";
    QTest::newRow("another folder") << "album/photo.jpg"
                                    << "IMAGE LSB"
                                    << "album/photo_steg.png";
}

// The proposal sits beside the carrier; a bare name typed relative to the working folder stays bare.
void TestEncodeTab::proposes_output() {
    QFETCH(QString, carrier);
    QFETCH(QString, method);
    QFETCH(QString, output);

    QVERIFY(QDir(_dir->path()).mkpath(QStringLiteral("album")));
    // The bytes are not a picture, which shows that without a passphrase the method and the
    // proposal follow from the name alone.
    fixtures::write_file(_path(carrier), "not really a picture");
    EncodeTab tab;
    tab.carrier_picker->set_path(_path(carrier));
    QCOMPARE(tab.method_label->text(), QStringLiteral("Method: ") + method);
    // The field shows paths with the platform's own separators, so the expected path is converted
    // too; otherwise the comparison would fail on Windows.
    QCOMPARE(tab.output_picker->path_edit->text(), QDir::toNativeSeparators(_path(output)));

    // The bare name must lead to an existing file, since a missing carrier gets no proposal.
    // cleanup restores the working folder.
    QDir::setCurrent(_dir->path());
    tab.carrier_picker->set_path(carrier);
    QCOMPARE(tab.output_picker->path_edit->text(), QDir::toNativeSeparators(output));
}

void TestEncodeTab::missing_carrier_leaves_output_alone() {
    EncodeTab tab;
    tab.carrier_picker->set_path(_path(QStringLiteral("notes.txt")));
    QCOMPARE(tab.capacity_label->text(), QStringLiteral("Capacity: Unlimited (zero-width injection, carrier 20 B)"));
    // The labels fall back to a dash, but the output keeps the proposal made for the carrier
    // before, so a path being retyped does not wipe it.
    tab.carrier_picker->set_path(_path(QStringLiteral("gone.txt")));
    QCOMPARE(tab.capacity_label->text(), QStringLiteral("Capacity: —"));
    QCOMPARE(tab.method_label->text(), QStringLiteral("Method: —"));
    QCOMPARE(tab.output_picker->get_path(), QDir::toNativeSeparators(_path(QStringLiteral("notes_steg.txt"))));
}

void TestEncodeTab::changed_carrier_overwrites_edited_output() {
    fixtures::write_file(_path(QStringLiteral("data.bin")), QByteArray(1234, 'x'));
    EncodeTab tab;
    tab.carrier_picker->set_path(_path(QStringLiteral("notes.txt")));
    tab.output_picker->path_edit->clear();
    // Keys are sent rather than the text set, because a QLineEdit reports textEdited only for a
    // user's typing. Even such an output gives way to a new carrier, while a change of passphrase
    // leaves it alone.
    QTest::keyClicks(tab.output_picker->path_edit, QStringLiteral("/somewhere/else.txt"));
    tab.carrier_picker->set_path(_path(QStringLiteral("data.bin")));
    QCOMPARE(tab.output_picker->get_path(), QDir::toNativeSeparators(_path(QStringLiteral("data_steg.bin"))));
    QCOMPARE(tab.capacity_label->text(), QStringLiteral("Capacity: Unlimited (EOF append, carrier 1,234 B)"));
}

// A passphrase keeps a JPEG carrier's output a JPEG: typed or emptied, it proposes the output again
// unless the user typed one, and the note under the output says which rule holds.
void TestEncodeTab::passphrase_keeps_jpeg_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<bool>("emptied");      // the passphrase typed, then deleted again
    QTest::addColumn<bool>("typed_output"); // the user typed an output of their own before the passphrase
    QTest::addColumn<bool>("carrier_last"); // the passphrase typed before the carrier was chosen
    QTest::addColumn<QString>("output");    // empty: the output the user typed
    QTest::addColumn<bool>("stays_jpeg_note");
    QTest::newRow("jpeg") << "photo.jpg" << false << false << false << "photo_steg.jpg" << true;
    QTest::newRow("jpeg, emptied") << "photo.jpg" << true << false << false << "photo_steg.png" << false;
    QTest::newRow("jpeg, output typed") << "photo.jpg" << false << true << false << "" << true;
    QTest::newRow("jpeg, emptied, output typed") << "photo.jpg" << true << true << false << "" << false;
    QTest::newRow("jpeg chosen after the passphrase")
        << "photo.jpg" << false << false << true << "photo_steg.jpg" << true;
    QTest::newRow("jpeg long form, case kept") << "shot.JPEG" << false << false << false << "shot_steg.JPEG" << true;
    // The content decides here: the file is a PNG under a .jpg name, so even with a passphrase its
    // output is a .png and the note does not change.
    QTest::newRow("png named as jpeg") << "fake.jpg" << false << false << false << "fake_steg.png" << false;
    QTest::newRow("png") << "map.png" << false << false << false << "map_steg.png" << false;
    QTest::newRow("png, emptied") << "map.png" << true << false << false << "map_steg.png" << false;
    QTest::newRow("png, output typed") << "map.png" << false << true << false << "" << false;
    QTest::newRow("gif") << "anim.gif" << false << false << false << "anim_steg.png" << false;
    QTest::newRow("gif, emptied") << "anim.gif" << true << false << false << "anim_steg.png" << false;
    QTest::newRow("gif, output typed") << "anim.gif" << false << true << false << "" << false;
}

void TestEncodeTab::passphrase_keeps_jpeg() {
    QFETCH(QString, carrier);
    QFETCH(bool, emptied);
    QFETCH(bool, typed_output);
    QFETCH(bool, carrier_last);
    QFETCH(QString, output);
    QFETCH(bool, stays_jpeg_note);
#ifndef QUENVALE_HAVE_JPEG
    // Only rows that expect a JPEG to stay one depend on JPEG support; the others run in every
    // build.
    if (stays_jpeg_note)
        QSKIP("This build writes every JPEG carrier as PNG.");
#endif

    QVERIFY(fixtures::write_picture(_path(QStringLiteral("photo.jpg")), 32, 24));
    QVERIFY(fixtures::write_picture(_path(QStringLiteral("shot.JPEG")), 32, 24));
    QVERIFY(fixtures::write_picture(_path(QStringLiteral("map.png")), 32, 24));
    // A byte-for-byte copy, because writing a picture to a .jpg name could produce a real JPEG.
    QVERIFY(QFile::copy(_path(QStringLiteral("map.png")), _path(QStringLiteral("fake.jpg"))));
    fixtures::write_file(_path(QStringLiteral("anim.gif")),
                         fixtures::make_gif(4, 4, {qRgb(0, 0, 0), qRgb(9, 9, 9), qRgb(90, 90, 90), qRgb(200, 0, 0)},
                                            {QByteArray(16, '\1')}));
    // The typed name ends in .jpg for every carrier, so the PNG and GIF rows also show that an
    // output the user typed is not corrected.
    const QString typed = QDir::toNativeSeparators(_path(QStringLiteral("mine.jpg")));

    EncodeTab tab;
    PassphraseEdit* passphrase = tab.passphrase_fields->passphrase_edit;
    // Either side of the passphrase may come first. With the carrier first, typing has to renew an
    // existing proposal; with the carrier last, the proposal must take account of a passphrase
    // already there.
    if (!carrier_last)
        tab.carrier_picker->set_path(_path(carrier));
    if (typed_output) {
        // Clearing first keeps the keys from being added to the path already proposed.
        tab.output_picker->path_edit->clear();
        QTest::keyClicks(tab.output_picker->path_edit, typed);
    }
    QTest::keyClicks(passphrase, QStringLiteral("pw"));
    if (carrier_last)
        tab.carrier_picker->set_path(_path(carrier));
    if (emptied) {
        // One Backspace for each of the two characters of "pw"; the check after them makes sure
        // that the field really is empty before the proposal is judged.
        QTest::keyClick(passphrase, Qt::Key_Backspace);
        QTest::keyClick(passphrase, Qt::Key_Backspace);
        QVERIFY(passphrase->text().isEmpty());
    }

    QCOMPARE(tab.output_picker->path_edit->text(), output.isEmpty() ? typed : QDir::toNativeSeparators(_path(output)));
    const QString note = stays_jpeg_note
                             ? QStringLiteral("With a passphrase, a JPEG carrier stays a JPEG.")
                             : QStringLiteral("JPEG and GIF carriers will be saved as PNG to preserve LSB data.");
    QCOMPARE(tab.output_note->text(), QStringLiteral("ℹ  ") + note);
    // The accessible name says "Note:" where the visible text has a symbol, so a screen reader
    // gets a word to read.
    QCOMPARE(tab.output_note->accessibleName(), QStringLiteral("Note: ") + note);
}

// With a passphrase a JPEG carrier is written only as a JPEG: the counter keeps the JPEG's room
// whatever the output is named, and an output typed as a PNG is refused by the engine when ENCODE
// is pressed, in the status bar and a box, with nothing written.
void TestEncodeTab::jpeg_refused_as_png() {
#ifndef QUENVALE_HAVE_JPEG
    QSKIP("This build writes every JPEG carrier as PNG.");
#endif
    const QString carrier = _path(QStringLiteral("photo.jpg"));
    QVERIFY(fixtures::write_picture(carrier, 96, 64));
    StegoEngine::MessageRoom room;
    qint64 quiet_bits = 0;
    QVERIFY(quenvale::hidden_room(carrier, &room, &quiet_bits).ok());
    const QString as_jpeg =
        QStringLiteral("2 chars / 2 bytes, room for %1 hidden").arg(quenvale::group_thousands(room.most_bytes));
    const QString reason =
        QStringLiteral("A JPEG saved as PNG can be recognised as a changed JPEG: keep the output a .jpg");

    RecordingDialogs dialogs;
    EncodeTab tab;
    tab.carrier_picker->set_path(carrier);
    tab.msg_edit->setPlainText(QStringLiteral("hi"));
    QTest::keyClicks(tab.passphrase_fields->passphrase_edit, QStringLiteral("pw"));
    // The tests that only watch the counter leave this field empty; this one fills it because it
    // goes on to press the button.
    QTest::keyClicks(tab.passphrase_fields->repeat_edit, QStringLiteral("pw"));
    // Waits for the background count to settle, so that the check after the output is renamed
    // starts from a known text.
    QTRY_COMPARE(tab.char_label->text(), as_jpeg);
    tab.output_picker->path_edit->clear();
    QTest::keyClicks(tab.output_picker->path_edit, _path(QStringLiteral("out.png")));
    // Compared at once and not retried: if the new name started another count, the counter would
    // show "…" here instead of the number.
    QCOMPARE(tab.char_label->text(), as_jpeg);

    QSignalSpy status(&tab, &EncodeTab::status_msg);
    QTest::mouseClick(tab.encode_btn, Qt::LeftButton);
    QTRY_COMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("✖  Encode failed: ") + reason);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls.at(0).kind, QStringLiteral("critical"));
    QCOMPARE(dialogs.calls.at(0).text, reason);
    // Hidden files are listed as well, so a temporary file left under a dotted name would fail the
    // check. The list is sorted by name, which is the order expected here.
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("notes.txt"), QStringLiteral("photo.jpg")}));
}

// Checked in order; the first failing one is reported and nothing runs.
void TestEncodeTab::refuses_data() {
    // Several rows break more than one rule to pin the order: carrier given, carrier found,
    // message, output. The gone.txt row, for example, lacks a message and an output too, yet only
    // the missing file is reported.
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing given") << ""
                                   << ""
                                   << ""
                                   << "⚠  Please select a carrier file.";
    QTest::newRow("blank carrier") << "   "
                                   << "hi"
                                   << "out.txt"
                                   << "⚠  Please select a carrier file.";
    QTest::newRow("missing carrier before empty message") << "gone.txt"
                                                          << ""
                                                          << ""
                                                          << "⚠  Carrier file not found.";
    QTest::newRow("empty message before empty output") << "notes.txt"
                                                       << ""
                                                       << ""
                                                       << "⚠  Message is empty.";
    QTest::newRow("blank output") << "notes.txt"
                                  << "hi"
                                  << "  "
                                  << "⚠  Please specify an output path.";
}

void TestEncodeTab::refuses() {
    QFETCH(QString, carrier);
    QFETCH(QString, message);
    QFETCH(QString, output);
    QFETCH(QString, status);

    RecordingDialogs dialogs;
    EncodeTab tab;
    // A blank carrier is passed as it is. Joined to the folder it would no longer be blank, and an
    // empty name would give the folder itself, which exists.
    tab.carrier_picker->set_path(carrier.trimmed().isEmpty() ? carrier : _path(carrier));
    tab.msg_edit->setPlainText(message);
    // Set after the carrier, because notes.txt has just put a proposal in this field and the rows
    // for an empty or blank output need it replaced.
    tab.output_picker->set_path(output);
    QSignalSpy spy(&tab, &EncodeTab::status_msg);
    QTest::mouseClick(tab.encode_btn, Qt::LeftButton);

    // No waiting here: a refusal is reported within the click itself, before any job starts.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), status);
    QCOMPARE(spy.at(0).at(1).toInt(), 4000);
    QVERIFY(tab.encode_btn->isEnabled());
    QVERIFY(tab.progress->isHidden());
    QVERIFY(dialogs.calls.isEmpty());
}

void TestEncodeTab::failed_encode_shows_engine_text_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("output");
    // A folder passes the existence check; reading it fails in the engine.
    QTest::newRow("carrier is a folder") << "folder"
                                         << "folder_steg";
    QTest::newRow("output folder missing") << "notes.txt"
                                           << "no/such/folder/out.txt";
}

void TestEncodeTab::failed_encode_shows_engine_text() {
    QFETCH(QString, carrier);
    QFETCH(QString, output);

    QVERIFY(QDir(_dir->path()).mkpath(QStringLiteral("folder")));
    // The engine is run directly first to get the expected reason, so the test checks that the tab
    // passes it on unchanged without fixing its wording.
    const StegoResult direct = StegoEngine::encode(_path(carrier), QStringLiteral("hi"), _path(output));
    QVERIFY(!direct.ok);
    QVERIFY(!direct.text.isEmpty());

    RecordingDialogs dialogs;
    EncodeTab tab;
    // Watches the bar for the whole run. A failed job must not move it, so the last check wants no
    // change at all, which a look at the final value alone could not tell.
    QSignalSpy progress(tab.progress, &QProgressBar::valueChanged);
    QSignalSpy status(&tab, &EncodeTab::status_msg);
    QCOMPARE(_encode(tab, _path(carrier), QStringLiteral("hi"), _path(output)),
             QStringLiteral("✖  Encode failed: ") + direct.text);
    QCOMPARE(status.at(0).at(1).toInt(), 8000);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls.at(0).kind, QStringLiteral("critical"));
    QCOMPARE(dialogs.calls.at(0).title, QStringLiteral("Encode Failed"));
    QCOMPARE(dialogs.calls.at(0).text, direct.text);
    QVERIFY(tab.encode_btn->isEnabled());
    QVERIFY(tab.progress->isHidden());
    QVERIFY(progress.isEmpty());
}

// Tab walks on to the next field instead of going into the message; Ctrl+I still types one.
void TestEncodeTab::tab_key_leaves_message_editor() {
    EncodeTab tab;
    tab.show();
    tab.activateWindow();
    // Tab moves the focus only in an active window, so without this wait the focus check would
    // depend on timing.
    QVERIFY(QTest::qWaitForWindowActive(&tab));
    tab.msg_edit->setFocus();
    QTest::keyClicks(tab.msg_edit, QStringLiteral("a"));
    QTest::keyClick(tab.msg_edit, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClicks(tab.msg_edit, QStringLiteral("b"));
    QTest::keyClick(tab.msg_edit, Qt::Key_Tab);
    QCOMPARE(tab.msg_edit->toPlainText(), QStringLiteral("a\tb"));
    // The cast gives both sides the same type, which QCOMPARE needs, as focusWidget() returns a
    // plain QWidget pointer.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tab.passphrase_fields->passphrase_edit));
}

// Only the text of a rich paste arrives: no white band, no large serif type in the dark editor.
void TestEncodeTab::pasted_rich_text_loses_formatting() {
    EncodeTab tab;
    // Carries both forms, as a copy from a browser or word processor does, so the editor has to
    // choose the plain one. The clipboard takes ownership of the object, so it is not deleted
    // here.
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p style=\"background-color: white; font-family: serif; font-size: 40pt\">"
                                 "big <b>serif</b></p>"));
    mime->setText(QStringLiteral("big serif"));
    QApplication::clipboard()->setMimeData(mime);
    tab.msg_edit->paste();

    QCOMPARE(tab.msg_edit->toPlainText(), QStringLiteral("big serif"));
    // Walks every fragment of every block and asks whether a property was set at all. Reading its
    // value would not do, because an unset property also gives a default.
    for (QTextBlock block = tab.msg_edit->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QVERIFY(!format.hasProperty(QTextFormat::BackgroundBrush));
            QVERIFY(!format.hasProperty(QTextFormat::FontPointSize));
            QVERIFY(!format.hasProperty(QTextFormat::FontFamilies));
            QVERIFY(!format.hasProperty(QTextFormat::FontWeight));
        }
    }
    QCOMPARE(tab.char_label->text(), QStringLiteral("9 chars / 9 bytes"));
}

// Characters are code points, not the UTF-16 units QString counts: the emoji takes two units but
// is 1 char and 4 bytes. In the mixed row the bytes are 2 + 3 + 4 + 1 = 10 for 4 chars, and 1,500
// letters of two bytes each make 3,000.
void TestEncodeTab::counts_message_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("label");
    QTest::newRow("ascii") << "hello"
                           << "5 chars / 5 bytes";
    QTest::newRow("four-byte emoji") << "🙂"
                                     << "1 chars / 4 bytes";
    QTest::newRow("mixed") << "é€🙂\n"
                           << "4 chars / 10 bytes";
    QTest::newRow("thousands") << QString(1500, QChar(0x00e9)) << "1,500 chars / 3,000 bytes";
}

void TestEncodeTab::counts_message() {
    QFETCH(QString, message);
    QFETCH(QString, label);
    EncodeTab tab;
    tab.msg_edit->setPlainText(message);
    QCOMPARE(tab.char_label->text(), label);
    tab.msg_edit->clear();
    QCOMPARE(tab.char_label->text(), QStringLiteral("0 chars / 0 bytes"));
}

// A carrier's hidden room is counted off the GUI thread: the counter holds "…" in its place until
// it arrives, and a carrier whose room cannot be counted falls back to the protected block.
void TestEncodeTab::counts_room_in_background_data() {
    QTest::addColumn<QString>("carrier");
    QTest::newRow("png") << "map.png";
    QTest::newRow("jpeg") << "photo.jpg";
    QTest::newRow("wav") << "voice.wav";
    QTest::newRow("png of garbage") << "broken.png";
}

void TestEncodeTab::counts_room_in_background() {
    QFETCH(QString, carrier);
    QVERIFY(fixtures::write_picture(_path(QStringLiteral("map.png")), 64, 48));
    QVERIFY(fixtures::write_picture(_path(QStringLiteral("photo.jpg")), 96, 64));
    fixtures::write_file(_path(QStringLiteral("voice.wav")),
                         fixtures::make_wav(fixtures::wav_layout(1, 16, QByteArray(8000, '\x40'))));
    // Has the name of a picture but no picture in it, so the count starts as for a real one and
    // then fails. The expected text is the protected block size.
    fixtures::write_file(_path(QStringLiteral("broken.png")), QByteArray(64, 'x'));
    const QString expected = counter_for(_path(carrier));
    // Makes sure the expected text is a final one; if it held the placeholder, the last comparison
    // could pass before any answer had come.
    QVERIFY(!expected.contains(u'…'));

    EncodeTab tab;
    tab.msg_edit->setPlainText(QStringLiteral("hi"));
    QTest::keyClicks(tab.passphrase_fields->passphrase_edit, QStringLiteral("pw"));
    tab.carrier_picker->set_path(_path(carrier));
    // Nothing has run the event loop since the carrier was set, so the answer cannot have been
    // delivered, however quickly the thread finished. That makes the placeholder certain to be
    // seen.
    QCOMPARE(tab.char_label->text(), QStringLiteral("2 chars / 2 bytes, room for … hidden"));
    QTRY_COMPARE(tab.char_label->text(), expected);
}

// The answer for a carrier left before it arrived is dropped, even when it is already waiting to be
// delivered as the next carrier is chosen.
void TestEncodeTab::drops_room_of_carrier_left_data() {
    QTest::addColumn<QString>("next");
    QTest::newRow("smaller picture") << "small.png";
    QTest::newRow("text file") << "notes.txt";
    QTest::newRow("missing file") << "gone.png";
    QTest::newRow("no carrier") << "";
}

void TestEncodeTab::drops_room_of_carrier_left() {
    QFETCH(QString, next);
    QVERIFY(fixtures::write_picture(_path(QStringLiteral("map.png")), 64, 48));
    QVERIFY(fixtures::write_picture(_path(QStringLiteral("small.png")), 32, 24));
    const QString next_path = next.isEmpty() ? QString() : _path(next);
    const QString left = counter_for(_path(QStringLiteral("map.png")));
    // An empty name means no carrier, so the expected text is built here directly, as counter_for
    // needs a path to ask about.
    const QString expected =
        next.isEmpty() ? QStringLiteral("2 chars / 2 bytes, %1 bytes protected").arg(quenvale::protected_block_bytes(2))
                       : counter_for(next_path);
    // If the two texts were equal, a stale answer could not be told from the right one and the
    // test would prove nothing.
    QVERIFY(expected != left);

    EncodeTab tab;
    tab.msg_edit->setPlainText(QStringLiteral("hi"));
    QTest::keyClicks(tab.passphrase_fields->passphrase_edit, QStringLiteral("pw"));
    tab.carrier_picker->set_path(_path(QStringLiteral("map.png")));
    // The first room is counted and its answer queued, not yet delivered.
    const QList<QThread*> jobs = tab.findChildren<QThread*>();
    QCOMPARE(jobs.size(), 1);
    // Waiting on the thread blocks without running the event loop, so the count is finished while
    // its answer is still undelivered. That is the moment at which the next carrier has to be
    // chosen.
    QVERIFY(jobs.at(0)->wait(QDeadlineTimer(30000)));
    tab.carrier_picker->set_path(next_path);
    // Delivers whatever is queued, the old answer included. The counter must not show it, not even
    // briefly, so the next line checks at once and only then waits for the new text.
    QCoreApplication::processEvents();
    QVERIFY(tab.char_label->text() != left);
    QTRY_COMPARE(tab.char_label->text(), expected);
}

// Closing the tab while a large JPEG's room is being counted neither waits for the whole pass nor
// crashes when the answer would have come.
void TestEncodeTab::destroyed_while_counting_room() {
    const QString carrier = _path(QStringLiteral("large.jpg"));
    QVERIFY(fixtures::write_picture(carrier, 4000, 3000));
    {
        EncodeTab tab;
        tab.carrier_picker->set_path(carrier);
        // Shows that the count has really started, so that the end of the block destroys a tab
        // with a job of its own. No passphrase is typed, so choosing a carrier is enough to start
        // one.
        QCOMPARE(tab.findChildren<QThread*>().size(), 1);
    }
    // Runs the event loop for a while after the tab is gone, so that a late answer sent to it
    // would show up here and not in a later test.
    QTest::qWait(50);
}

// The live labels read the path as typed; the run trims it.
void TestEncodeTab::trailing_spaces_in_carrier_path() {
    RecordingDialogs dialogs;
    EncodeTab tab;
    QTest::keyClicks(tab.carrier_picker->path_edit, _path(QStringLiteral("notes.txt  ")));
    // With the spaces the path names no file, so both labels show a dash even though the button
    // will accept the same text.
    QCOMPARE(tab.capacity_label->text(), QStringLiteral("Capacity: —"));
    QCOMPARE(tab.method_label->text(), QStringLiteral("Method: —"));
    tab.msg_edit->setPlainText(QStringLiteral("hi"));
    QSignalSpy status(&tab, &EncodeTab::status_msg);
    QTest::mouseClick(tab.encode_btn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, 30000);
    // Typing passes through the full name before the spaces are added, so the output was proposed
    // at that point and the spaces after it left it alone.
    const QString output = _path(QStringLiteral("notes_steg.txt"));
    QCOMPARE(status.at(0).at(0).toString(),
             QStringLiteral("✔  Encoded successfully → ") + QDir::toNativeSeparators(output));
    QCOMPARE(StegoEngine::decode(output).text, QStringLiteral("hi"));
}

void TestEncodeTab::spaces_are_hidden_unchanged_data() {
    // Spaces alone count as a message, so the emptiness check must not trim. The second row
    // matters because QTextEdit::toPlainText() turns no-break spaces into ordinary ones, and a
    // message read that way would come back changed.
    QTest::addColumn<QString>("message");
    QTest::newRow("spaces only") << "   ";
    QTest::newRow("no-break spaces") << QStringLiteral("a\u00A0\u00A0b\u00A0");
}

void TestEncodeTab::spaces_are_hidden_unchanged() {
    QFETCH(QString, message);
    RecordingDialogs dialogs;
    EncodeTab tab;
    const QString output = _path(QStringLiteral("out.txt"));
    QCOMPARE(_encode(tab, _path(QStringLiteral("notes.txt")), message, output),
             QStringLiteral("✔  Encoded successfully → ") + output);
    QCOMPARE(StegoEngine::decode(output).text, message);
}

// The previous thread may still be winding down when the button comes back.
void TestEncodeTab::second_job_right_after_first() {
    RecordingDialogs dialogs;
    EncodeTab tab;
    QSignalSpy status(&tab, &EncodeTab::status_msg);
    tab.carrier_picker->set_path(_path(QStringLiteral("notes.txt")));
    tab.msg_edit->setPlainText(QStringLiteral("first"));
    QTest::mouseClick(tab.encode_btn, Qt::LeftButton);
    // Checked straight after the click: the button must be off and the bar showing before the
    // event loop turns, or a fast second click could start another job.
    QVERIFY(!tab.encode_btn->isEnabled());
    QVERIFY(!tab.progress->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(tab.encode_btn->isEnabled(), 30000);

    // Carrier and output stay as they were, so the second job writes over the first steg file.
    // notes.txt itself is untouched, so only "second" is found in it.
    tab.msg_edit->setPlainText(QStringLiteral("second"));
    QTest::mouseClick(tab.encode_btn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 2, 30000);
    const QString output = _path(QStringLiteral("notes_steg.txt"));
    QCOMPARE(status.at(1).at(0).toString(),
             QStringLiteral("✔  Encoded successfully → ") + QDir::toNativeSeparators(output));
    QCOMPARE(StegoEngine::decode(output).text, QStringLiteral("second"));
    QCOMPARE(dialogs.calls.size(), 2);
    QVERIFY(tab.progress->isHidden());
}

// The engine writes PNG for a JPEG-named output; both texts name the file actually written.
void TestEncodeTab::jpeg_named_output_becomes_png() {
    QVERIFY(fixtures::write_picture(_path(QStringLiteral("photo.png")), 40, 30));
    RecordingDialogs dialogs;
    EncodeTab tab;
    const QString written = _path(QStringLiteral("out.png"));
    // The output is named .jpg but the success text has to give the .png path, or the user would
    // look for a file that does not exist.
    QCOMPARE(_encode(tab, _path(QStringLiteral("photo.png")), QStringLiteral("hi"), _path(QStringLiteral("out.jpg"))),
             QStringLiteral("✔  Encoded successfully → ") + written);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls.at(0).text, QStringLiteral("Message hidden successfully!\n\nOutput: ") + written);
    QVERIFY(QFileInfo::exists(written));
}

qint64 TestEncodeTab::_start_big_encode(EncodeTab& tab, char fill) {
    const QByteArray big(48 * 1024 * 1024, fill);
    fixtures::write_file(_path(QStringLiteral("big.bin")), big);
    tab.carrier_picker->set_path(_path(QStringLiteral("big.bin")));
    tab.msg_edit->setPlainText(QStringLiteral("hi"));
    QTest::mouseClick(tab.encode_btn, Qt::LeftButton);
    // The steg file is the whole carrier with 12 more bytes: 50,331,648 + 12 = 50,331,660. A file
    // cut short by a job that was stopped early would be smaller.
    return big.size() + 6 + 4 + 2;
}

void TestEncodeTab::waits_for_running_job() {
    RecordingDialogs dialogs;
    EncodeTab tab;
    const qint64 steg_size = _start_big_encode(tab, '\x11');
    // Blocks until the worker has finished but does not handle its result, which stays queued for
    // the event loop.
    tab.wait_for_job();

    // Complete on disk as soon as the wait returns, before the result has been delivered.
    const QString output = _path(QStringLiteral("big_steg.bin"));
    QCOMPARE(QFileInfo(output).size(), steg_size);
    // Still off, because the code that turns it on runs when the result is delivered. The retry on
    // the next line runs the event loop and lets that happen.
    QVERIFY(!tab.encode_btn->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(tab.encode_btn->isEnabled(), 10000);
    QCOMPARE(dialogs.calls.size(), 1);
}

void TestEncodeTab::destructor_waits_for_running_job() {
    RecordingDialogs dialogs;
    // Declared outside the block, because the size is checked after the tab has gone.
    qint64 steg_size = 0;
    {
        EncodeTab tab;
        // The block ends with the job still running, so the destructor has to wait until the file
        // is complete. Room counting differs: it writes nothing and may be given up half way.
        steg_size = _start_big_encode(tab, '\x22');
    }
    QCOMPARE(QFileInfo(_path(QStringLiteral("big_steg.bin"))).size(), steg_size);
    QCOMPARE(StegoEngine::decode(_path(QStringLiteral("big_steg.bin"))).text, QStringLiteral("hi"));
    // The result of a job whose tab has gone is dropped, not shown.
    QTest::qWait(50);
    // Since dialogs outlives the tab, a box opened by a late result during the wait above would
    // have been recorded here.
    QVERIFY(dialogs.calls.isEmpty());
}

// Widgets, focus and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestEncodeTab)
#include "tst_encode_tab.moc"
