// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_picker_row.h"
#include "recording_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

// Drives a file picker row the way a user would, by typing, pasting, dropping and clicking Browse,
// and checks both the text that ends up in the field and the change signals that owners receive.
// Every test builds its own row on the stack, so the row is gone before cleanup looks for leftover
// windows. Signal spies are attached to the field before the action under test, because the number
// of reports matters as well as their content.
class TestFilePickerRow final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void builds_field_and_button();
    void trims_only_get_path();
    void pasted_path_loses_line_breaks_data();
    void pasted_path_loses_line_breaks();
    void browse_data();
    void browse();
    void drop_data();
    void drop();
};

void TestFilePickerRow::cleanup() {
    // Runs after every test and every data row, so a window or dialog that outlives its test is
    // reported there instead of disturbing the next one.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestFilePickerRow::builds_field_and_button() {
    FilePickerRow row(QStringLiteral("Pick one…"));
    QCOMPARE(row.path_edit->placeholderText(), QStringLiteral("Pick one…"));
    const auto* button = row.findChild<QPushButton*>();
    // QVERIFY leaves the function on failure, so the pointer is not used below when no button was
    // found.
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Browse"));

    // As shown, in any width: the field takes the room, the button keeps its 80 pixels at the
    // right, and the two fill the row edge to edge so that rows line up with their box.
    for (const int width : {300, 700}) {
        row.resize(width, row.sizeHint().height());
        row.show();
        // Positions are read only after the window is exposed, when the layout has placed the
        // children.
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(button->width(), 80);
        QCOMPARE(row.path_edit->x(), 0);
        // QRect::right() is the last pixel inside, not one past it: in a row 300 wide, an 80 pixel
        // button spans x 220 to 299.
        QCOMPARE(button->geometry().right(), row.width() - 1);
        QVERIFY(row.path_edit->geometry().right() < button->x());
    }
}

// Owners see the text as typed; only get_path trims it.
void TestFilePickerRow::trims_only_get_path() {
    FilePickerRow row{QString()};
    QSignalSpy changed(row.path_edit, &QLineEdit::textChanged);
    // Typing reports a change for every key, so only the last signal carries the whole text.
    QTest::keyClicks(row.path_edit, QStringLiteral("  /tmp/a b.txt  "));
    QCOMPARE(row.get_path(), QStringLiteral("/tmp/a b.txt"));
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("  /tmp/a b.txt  "));

    // Line breaks at the ends never stay in the field (see pasted_path_loses_line_breaks).
    row.set_path(QStringLiteral("\t x \n"));
    // Only the line feed goes; the tab and the spaces stay in the field, and get_path strips them
    // when asked.
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("\t x "));
    QCOMPARE(row.get_path(), QStringLiteral("x"));
}

void TestFilePickerRow::pasted_path_loses_line_breaks_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The same cases run through both routes, since clipboard and drag data reach the field
    // through different events.
    for (const char* how : {"paste", "drop"}) {
        QTest::addRow("%s, trailing line feed", how) << how << "/tmp/photo.png\n"
                                                     << "/tmp/photo.png";
        QTest::addRow("%s, breaks at both ends", how) << how << "\r\n/tmp/photo.png\r\n"
                                                      << "/tmp/photo.png";
        QTest::addRow("%s, unicode line separator", how)
            << how << QStringLiteral("/tmp/photo.png\u2028") << "/tmp/photo.png";
        // Only the line feed may be removed here. The spaces at both ends stay, because a file
        // name can contain them.
        QTest::addRow("%s, spaces are legal", how) << how << " /tmp/my photo.png \n"
                                                   << " /tmp/my photo.png ";
    }
}

// A path copied from a terminal often ends in a line break, invisible in the field; the field
// drops it so that the path names the file, and owners hear the path without it.
void TestFilePickerRow::pasted_path_loses_line_breaks() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    FilePickerRow row{QString()};
    QSignalSpy changed(row.path_edit, &QLineEdit::textChanged);
    if (how == u"paste") {
        QApplication::clipboard()->setText(text);
        row.path_edit->paste();
    } else {
        // The events keep only a pointer to the mime data, so it must outlive both of them.
        QMimeData mime;
        mime.setText(text);
        const QPoint centre = row.path_edit->rect().center();
        // The enter event comes first, as in a real drag, where a widget gets the drop only after
        // accepting the enter. sendEvent delivers at once, so the text is settled when the checks
        // run.
        QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row.path_edit, &enter);
        QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row.path_edit, &drop);
    }
    QCOMPARE(row.path_edit->text(), expected);
    // One report only: taking the text with its break and then correcting it in a second signalled
    // edit would count two, and owners would briefly hear a wrong path.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), expected);
}

void TestFilePickerRow::browse_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("changes");
    QTest::newRow("open chosen") << false << "/tmp/in.png"
                                 << "open"
                                 << "Open File"
                                 << "/tmp/in.png" << 1;
    QTest::newRow("save chosen") << true << "/tmp/out.png"
                                 << "save"
                                 << "Save File"
                                 << "/tmp/out.png" << 1;
    // An empty answer stands for a cancelled dialog: the earlier path must survive and no change
    // may be reported.
    QTest::newRow("open cancelled") << false << ""
                                    << "open"
                                    << "Open File"
                                    << "kept" << 0;
    QTest::newRow("save cancelled") << true << ""
                                    << "save"
                                    << "Save File"
                                    << "kept" << 0;
}

void TestFilePickerRow::browse() {
    QFETCH(bool, save);
    QFETCH(QString, answer);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    QFETCH(int, changes);

    // Must exist, with its answer set, before the click: it supplies the dialog's result and
    // records what was asked.
    RecordingDialogs dialogs;
    dialogs.answer = answer;
    FilePickerRow row(QString(), save, QStringLiteral("Images (*.png)"));
    row.set_path(QStringLiteral("kept"));
    // Attached after set_path, so that filling in "kept" is not counted among the changes.
    QSignalSpy changed(row.path_edit, &QLineEdit::textChanged);
    QTest::mouseClick(row.findChild<QPushButton*>(), Qt::LeftButton);

    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls.at(0).kind, kind);
    QCOMPARE(dialogs.calls.at(0).title, title);
    QCOMPARE(dialogs.calls.at(0).text, QString()); // the toolkit's default folder
    QCOMPARE(dialogs.calls.at(0).filter, QStringLiteral("Images (*.png)"));
    QCOMPARE(row.path_edit->text(), expected);
    QCOMPARE(changed.count(), changes);
}

void TestFilePickerRow::drop_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local file") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/me/a b.png"))} << true
                                << "/home/me/a b.png";
    // The remote address is skipped and the first local file wins, so the result is "/tmp/one.wav"
    // and the second file is ignored.
    QTest::newRow("first local of several") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/x.png")),
                                                           QUrl::fromLocalFile(QStringLiteral("/tmp/one.wav")),
                                                           QUrl::fromLocalFile(QStringLiteral("/tmp/two.wav"))}
                                            << true << "/tmp/one.wav";
    QTest::newRow("remote only") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/x.png"))} << false << "kept";
}

// A file dragged from a file manager lands as its local path, through the field's own text change.
void TestFilePickerRow::drop() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);

    FilePickerRow row{QString()};
    row.set_path(QStringLiteral("kept"));
    QSignalSpy changed(row.path_edit, &QLineEdit::textChanged);
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF centre = row.path_edit->rect().center();

    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row.path_edit, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // A refused enter ends the drag, so there is no drop to send.
    if (!accepted)
        return;
    QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row.path_edit, &drop);
    QVERIFY(drop.isAccepted());
    // The dropped path replaces the old text entirely; inserting it would leave "kept" in the
    // field beside the path.
    QCOMPARE(row.path_edit->text(), expected);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), expected);
}

// Widgets and the clipboard need a QApplication, which this macro creates.
QTEST_MAIN(TestFilePickerRow)
#include "tst_file_picker_row.moc"
