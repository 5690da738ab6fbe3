// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_tab.h"
#include "encode_tab.h"
#include "file_picker_row.h"
#include "fixtures.h"
#include "recording_dialogs.h"
#include "stego_engine.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

// A user's whole road: hide a message in the Encode tab, read it back in the Decode tab.
class TestScreensRoundTrip final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hides_and_reads_back_data();
    void hides_and_reads_back();
    void both_tabs_run_at_once();

private:
    QString _path(const QString& name) const { return _dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> _dir;
};

void TestScreensRoundTrip::init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void TestScreensRoundTrip::cleanup() {
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestScreensRoundTrip::hides_and_reads_back_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("encode_method");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("decode_method");
    QTest::addColumn<QString>("message");
    QTest::newRow("text") << "notes.txt"
                          << "Capacity: Unlimited (zero-width injection, carrier 20 B)"
                          << "Method: Zero-width Unicode"
                          << "notes_steg.txt"
                          << "Method: Zero-width Unicode injection"
                          << "Meet me at the old mill.\nCome alone 🙂";
    QTest::newRow("binary") << "report.pdf"
                            << "Capacity: Unlimited (EOF append, carrier 2,048 B)"
                            << "Method: EOF binary append"
                            << "report_steg.pdf"
                            << "Method: EOF binary append"
                            << "Ledger is in the blue folder — page 7";
    QTest::newRow("image") << "photo.png"
                           << "Capacity: ~1,152 bytes (image LSB)"
                           << "Method: IMAGE LSB"
                           << "photo_steg.png"
                           << "Method: Image LSB (RGB channels)"
                           << "The key is under the mat. ✔";
    QTest::newRow("audio") << "song.wav"
                           << "Capacity: ~1,000 bytes (audio LSB)"
                           << "Method: AUDIO LSB"
                           << "song_steg.wav"
                           << "Method: Audio LSB (WAV samples)"
                           << "Third verse, second chorus.";
}

void TestScreensRoundTrip::hides_and_reads_back() {
    QFETCH(QString, carrier);
    QFETCH(QString, capacity);
    QFETCH(QString, encode_method);
    QFETCH(QString, output);
    QFETCH(QString, decode_method);
    QFETCH(QString, message);

    fixtures::write_file(_path(QStringLiteral("notes.txt")), "Shopping list\nbread\n");
    fixtures::write_file(_path(QStringLiteral("report.pdf")), QByteArray(2048, '\x07'));
    QVERIFY(fixtures::write_picture(_path(QStringLiteral("photo.png")), 64, 48));
    fixtures::write_file(_path(QStringLiteral("song.wav")),
                         fixtures::make_wav(fixtures::wav_layout(1, 16, QByteArray(2 * 8000, '\x35'))));
    const QString carrier_path = _path(carrier);
    // As the tab shows it, with the system's separators.
    const QString output_path = QDir::toNativeSeparators(_path(output));
    RecordingDialogs dialogs;

    EncodeTab encode_tab;
    QSignalSpy encode_status(&encode_tab, &EncodeTab::status_msg);
    QTest::keyClicks(encode_tab.carrier_picker->path_edit, carrier_path);
    QCOMPARE(encode_tab.capacity_label->text(), capacity);
    QCOMPARE(encode_tab.method_label->text(), encode_method);
    QCOMPARE(encode_tab.output_picker->get_path(), output_path);
    encode_tab.msg_edit->setPlainText(message);
    QTest::mouseClick(encode_tab.encode_btn, Qt::LeftButton);
    QVERIFY(!encode_tab.encode_btn->isEnabled());
    QVERIFY(!encode_tab.progress->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(encode_status.count(), 1, 30000);
    QCOMPARE(encode_status.at(0).at(0).toString(), QStringLiteral("✔  Encoded successfully → ") + output_path);
    QCOMPARE(encode_status.at(0).at(1).toInt(), 8000);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls.at(0).kind, QStringLiteral("information"));
    QCOMPARE(dialogs.calls.at(0).title, QStringLiteral("Success"));
    QCOMPARE(dialogs.calls.at(0).text, QStringLiteral("Message hidden successfully!\n\nOutput: ") + output_path);
    QVERIFY(encode_tab.encode_btn->isEnabled());
    QVERIFY(encode_tab.progress->isHidden());
    QCOMPARE(encode_tab.progress->value(), 100);

    DecodeTab decode_tab;
    QSignalSpy decode_status(&decode_tab, &DecodeTab::status_msg);
    QTest::keyClicks(decode_tab.steg_picker->path_edit, output_path);
    QCOMPARE(decode_tab.method_label->text(), decode_method);
    QTest::mouseClick(decode_tab.decode_btn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(decode_status.count(), 1, 30000);
    QCOMPARE(decode_tab.result_edit->toPlainText(), message);
    QCOMPARE(decode_status.at(0).at(0).toString(),
             QStringLiteral("✔  Message decoded (%1 chars)").arg(message.toUcs4().size()));
    QVERIFY(decode_tab.copy_btn->isEnabled());
    QTest::mouseClick(decode_tab.copy_btn, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), message);
    QCOMPARE(decode_status.last().at(0).toString(), QStringLiteral("✔  Copied to clipboard."));
    QCOMPARE(dialogs.calls.size(), 1);
}

// Each tab runs its own job; the two share nothing.
void TestScreensRoundTrip::both_tabs_run_at_once() {
    const QByteArray big(24 * 1024 * 1024, '\x44');
    fixtures::write_file(_path(QStringLiteral("big.bin")), big);
    fixtures::write_file(_path(QStringLiteral("other.bin")), big);
    QVERIFY(StegoEngine::encode(_path(QStringLiteral("other.bin")), QStringLiteral("from before"),
                                _path(QStringLiteral("other_steg.bin")))
                .ok);
    RecordingDialogs dialogs;
    EncodeTab encode_tab;
    DecodeTab decode_tab;
    QSignalSpy encode_status(&encode_tab, &EncodeTab::status_msg);
    QSignalSpy decode_status(&decode_tab, &DecodeTab::status_msg);
    encode_tab.carrier_picker->set_path(_path(QStringLiteral("big.bin")));
    encode_tab.msg_edit->setPlainText(QStringLiteral("fresh"));
    decode_tab.steg_picker->set_path(_path(QStringLiteral("other_steg.bin")));

    QTest::mouseClick(encode_tab.encode_btn, Qt::LeftButton);
    QTest::mouseClick(decode_tab.decode_btn, Qt::LeftButton);
    QVERIFY(!encode_tab.encode_btn->isEnabled());
    QVERIFY(!decode_tab.decode_btn->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(encode_status.count(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(decode_status.count(), 1, 30000);
    QCOMPARE(encode_status.at(0).at(0).toString(), QStringLiteral("✔  Encoded successfully → ") +
                                                       QDir::toNativeSeparators(_path(QStringLiteral("big_steg.bin"))));
    QCOMPARE(decode_tab.result_edit->toPlainText(), QStringLiteral("from before"));
    QCOMPARE(StegoEngine::decode(_path(QStringLiteral("big_steg.bin"))).text, QStringLiteral("fresh"));
}

QTEST_MAIN(TestScreensRoundTrip)
#include "tst_screens_round_trip.moc"
