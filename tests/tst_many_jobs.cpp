// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode_tab.h"
#include "encode_tab.h"
#include "file_picker_row.h"
#include "fixtures.h"
#include "recording_dialogs.h"
#include "stego_engine.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

constexpr int JOBS_PER_TAB = 100;

// Every tenth job of each tab fails, so that failures travel back too.
bool fails(int job) {
    return job % 10 == 9;
}

QString carrier_name(int job) {
    return job % 2 == 0 ? QStringLiteral("notes.txt") : QStringLiteral("data.bin");
}

QString message_of(int job) {
    return QStringLiteral("message %1 ✔").arg(job);
}

} // namespace

// Both tabs run a long series of jobs at the same time; each result must come back once,
// to the tab that started the job, in order.
class TestManyJobs final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void every_result_reaches_its_own_tab();
};

void TestManyJobs::cleanup() {
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestManyJobs::every_result_reaches_its_own_tab() {
    QTemporaryDir dir;
    fixtures::write_file(dir.filePath(QStringLiteral("notes.txt")), "A short note\nwith two lines\n");
    fixtures::write_file(dir.filePath(QStringLiteral("data.bin")), QByteArray(512, '\x5A'));
    QStringList steg_files;
    for (int job = 0; job < JOBS_PER_TAB; ++job) {
        const QString carrier = dir.filePath(carrier_name(job));
        const QString steg = dir.filePath(QStringLiteral("steg_%1_").arg(job) + carrier_name(job));
        if (fails(job))
            QFile::copy(carrier, steg);
        else
            QVERIFY(StegoEngine::encode(carrier, message_of(job), steg).ok);
        steg_files << steg;
    }
    const QString missing_folder = dir.filePath(QStringLiteral("missing"));

    RecordingDialogs dialogs;
    EncodeTab encode_tab;
    DecodeTab decode_tab;
    QSignalSpy encode_status(&encode_tab, &EncodeTab::status_msg);
    QSignalSpy decode_status(&decode_tab, &DecodeTab::status_msg);
    QStringList decoded;
    int encodes = 0;
    int decodes = 0;
    QStringList outputs;
    const QDeadlineTimer deadline(240000);
    while (encode_status.count() < JOBS_PER_TAB || decode_status.count() < JOBS_PER_TAB) {
        QVERIFY2(!deadline.hasExpired(), "jobs did not finish in time");
        if (encodes < JOBS_PER_TAB && encode_status.count() == encodes && encode_tab.encode_btn->isEnabled()) {
            encode_tab.carrier_picker->set_path(dir.filePath(carrier_name(encodes)));
            encode_tab.msg_edit->setPlainText(message_of(encodes));
            const QString folder = fails(encodes) ? missing_folder : dir.path();
            outputs << folder + QStringLiteral("/out_%1_").arg(encodes) + carrier_name(encodes);
            encode_tab.output_picker->set_path(outputs.last());
            encode_tab.encode_btn->click();
            ++encodes;
        }
        if (decodes < JOBS_PER_TAB && decode_status.count() == decodes && decode_tab.decode_btn->isEnabled()) {
            if (decodes > 0)
                decoded << decode_tab.result_edit->toPlainText();
            decode_tab.steg_picker->set_path(steg_files.at(decodes));
            decode_tab.decode_btn->click();
            ++decodes;
        }
        QTest::qWait(1);
    }
    decoded << decode_tab.result_edit->toPlainText();
    encode_tab.wait_for_job();
    decode_tab.wait_for_job();
    QTest::qWait(50);

    QCOMPARE(encode_status.count(), JOBS_PER_TAB);
    QCOMPARE(decode_status.count(), JOBS_PER_TAB);
    QStringList information;
    QStringList critical;
    QStringList warnings;
    for (const RecordingDialogs::Call& call : dialogs.calls)
        (call.kind == u"information" ? information : call.kind == u"critical" ? critical : warnings) << call.text;
    for (int job = 0; job < JOBS_PER_TAB; ++job) {
        const QString encoded = encode_status.at(job).at(0).toString();
        const QString read_back = decode_status.at(job).at(0).toString();
        if (fails(job)) {
            QVERIFY2(encoded.startsWith(QStringLiteral("✖  Encode failed: Cannot write ")), qPrintable(encoded));
            QCOMPARE(read_back, QStringLiteral("✖  No hidden message found in ") +
                                    (job % 2 == 0 ? QStringLiteral("text file.") : QStringLiteral("file.")));
            QVERIFY(decoded.at(job).isEmpty());
            continue;
        }
        QCOMPARE(encoded, QStringLiteral("✔  Encoded successfully → ") + outputs.at(job));
        QCOMPARE(StegoEngine::decode(outputs.at(job)).text, message_of(job));
        QCOMPARE(read_back, QStringLiteral("✔  Message decoded (%1 chars)").arg(message_of(job).size()));
        QCOMPARE(decoded.at(job), message_of(job));
    }
    const int failures = JOBS_PER_TAB / 10;
    QCOMPARE(information.size(), JOBS_PER_TAB - failures);
    QCOMPARE(critical.size(), failures);
    QCOMPARE(warnings.size(), failures);
}

QTEST_MAIN(TestManyJobs)
#include "tst_many_jobs.moc"
