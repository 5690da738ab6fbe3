// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "stego_engine.h"
#include "worker.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestWorker final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void reports_result_data();
    void reports_result();
    void stops_when_asked_data();
    void stops_when_asked();

private:
    std::unique_ptr<QTemporaryDir> _dir;
};

void TestWorker::init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    fixtures::write_file(_dir->filePath(QStringLiteral("notes.txt")), "Dear diary,\nnothing happened.\n");
    fixtures::write_file(_dir->filePath(QStringLiteral("blob.bin")), QByteArray(3000, '\x5a'));
    // Steg files to read back, written by the engine itself.
    QVERIFY(StegoEngine::encode(_dir->filePath(QStringLiteral("notes.txt")), QStringLiteral("hi"),
                                _dir->filePath(QStringLiteral("notes_steg.txt")))
                .ok);
    QVERIFY(StegoEngine::encode(_dir->filePath(QStringLiteral("blob.bin")), QStringLiteral("hi"),
                                _dir->filePath(QStringLiteral("blob_steg.bin")))
                .ok);
}

// The text and end-of-file methods report only their final 100, and a failure reports
// nothing; the result pair is the engine's, and the thread's own end is still announced.
void TestWorker::reports_result_data() {
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("progress");
    const QList<int> done{100};
    // The same jobs built from the mode and named arguments, and from the typed factories.
    for (const bool typed : {false, true}) {
        const char* how = typed ? "typed" : "by mode";
        QTest::addRow("encode text, %s", how) << typed << "encode"
                                              << "notes.txt" << true << "out.txt" << done;
        QTest::addRow("encode binary, %s", how) << typed << "encode"
                                                << "blob.bin" << true << "out.bin" << done;
        QTest::addRow("decode text, %s", how) << typed << "decode"
                                              << "notes_steg.txt" << true << "hi" << done;
        QTest::addRow("decode binary, %s", how) << typed << "decode"
                                                << "blob_steg.bin" << true << "hi" << done;
        QTest::addRow("encode missing carrier, %s", how) << typed << "encode"
                                                         << "absent.txt" << false << QString() << QList<int>();
        QTest::addRow("decode without message, %s", how) << typed << "decode"
                                                         << "notes.txt" << false << QString() << QList<int>();
    }
}

void TestWorker::reports_result() {
    QFETCH(bool, typed);
    QFETCH(QString, mode);
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QList<int>, progress);

    const QString path = _dir->filePath(file);
    const QString output = _dir->filePath(QStringLiteral("out") + file.mid(file.lastIndexOf(u'.')));
    std::unique_ptr<Worker> job;
    if (typed)
        job.reset(mode == u"encode" ? Worker::encode_job(path, QStringLiteral("hi"), output)
                                    : Worker::decode_job(path));
    else
        job = std::make_unique<Worker>(mode, QHash<QString, QString>{{QStringLiteral("carrier"), path},
                                                                     {QStringLiteral("message"), QStringLiteral("hi")},
                                                                     {QStringLiteral("output"), output},
                                                                     {QStringLiteral("steg_file"), path}});
    Worker& worker = *job;
    QCOMPARE(worker.mode, mode);
    QSignalSpy progress_spy(&worker, &Worker::progress);
    QSignalSpy result_spy(&worker, &Worker::finished);
    QSignalSpy ended_spy(&worker, &QThread::finished);
    worker.start();
    QVERIFY(worker.wait(30000));

    QTRY_COMPARE_WITH_TIMEOUT(ended_spy.count(), 1, 5000);
    QCOMPARE(result_spy.count(), 1);
    QCOMPARE(result_spy.at(0).at(0).toBool(), ok);
    const QString result_text = result_spy.at(0).at(1).toString();
    if (ok) {
        QCOMPARE(result_text, mode == u"encode" ? _dir->filePath(text) : text);
    } else {
        // Failures carry the engine's own reason, unchanged.
        const StegoResult direct =
            mode == u"encode" ? StegoEngine::encode(path, QStringLiteral("hi"), output) : StegoEngine::decode(path);
        QVERIFY(!direct.text.isEmpty());
        QCOMPARE(result_text, direct.text);
    }
    QList<int> reported;
    for (const QList<QVariant>& args : progress_spy)
        reported.append(args.at(0).toInt());
    QCOMPARE(reported, progress);
}

void TestWorker::stops_when_asked_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("file");
    QTest::newRow("encode") << "encode"
                            << "notes.txt";
    QTest::newRow("decode") << "decode"
                            << "notes_steg.txt";
}

// A job asked to stop reports the engine's cancellation and leaves nothing behind.
void TestWorker::stops_when_asked() {
    QFETCH(QString, mode);
    QFETCH(QString, file);

    const QString output = _dir->filePath(QStringLiteral("out.txt"));
    const std::unique_ptr<Worker> worker(mode == u"encode"
                                             ? Worker::encode_job(_dir->filePath(file), QStringLiteral("hi"), output)
                                             : Worker::decode_job(_dir->filePath(file)));
    QSignalSpy progress_spy(worker.get(), &Worker::progress);
    QSignalSpy result_spy(worker.get(), &Worker::finished);
    worker->request_stop();
    worker->start();
    QVERIFY(worker->wait(30000));

    QCOMPARE(result_spy.count(), 1);
    QCOMPARE(result_spy.at(0).at(0).toBool(), false);
    QCOMPARE(result_spy.at(0).at(1).toString(), quenvale::CANCELLED);
    QVERIFY(progress_spy.isEmpty());
    QVERIFY(!QFile::exists(output));
}

QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"
