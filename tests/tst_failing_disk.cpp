#include "has_image_lib.h"
#include "media_fixtures.h"
#include "stego_engine.h"
#include "test_files.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

constexpr rlim_t FILE_SIZE_LIMIT = 16 * 1024;
const QString MESSAGE = QStringLiteral("a message that does not fit");

// A carrier large enough that its steg file cannot be written under FILE_SIZE_LIMIT.
QByteArray carrier_bytes(const QString& name) {
    if (name.endsWith(u".txt"))
        return QByteArray(64 * 1024, 'a');
    if (name.endsWith(u".png")) {
        // Varied pixels, so that the PNG does not compress below the limit.
        QImage image(128, 128, QImage::Format_RGB888);
        quint32 noise = 12345;
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < 3 * image.width(); ++x) {
                noise = noise * 1103515245u + 12345u;
                row[x] = static_cast<uchar>(noise >> 24);
            }
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }
    if (name.endsWith(u".wav")) {
        fixtures::WavSpec wav;
        wav.samples = QByteArray(64 * 1024, '\x5A');
        return fixtures::make_wav(wav);
    }
    return QByteArray(64 * 1024, '\x5A');
}

struct Outcome {
    bool ok = true;
    QString text;
};

// Runs the companion, optionally with a file-size limit whose signal is ignored, so
// that a write past the limit fails with EFBIG as it would on a full disk.
Outcome run_companion(const QString& carrier, const QString& output, bool limit_file_size) {
    QProcess process;
    if (limit_file_size) {
        process.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(QStringLiteral(QUENVALE_CLI_PATH),
                  {QStringLiteral("encode"), carrier, output, QStringLiteral("-m"), MESSAGE});
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {true, QStringLiteral("companion did not finish")};
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    // A failure is reported on standard error alone, as one line.
    if (!out.isEmpty() || !err.endsWith('\n'))
        return {true, QString::fromUtf8(out + err)};
    return {process.exitCode() == 0, QString::fromUtf8(err)};
}

// The engine in this process; the file-size limit is lowered around the call only.
Outcome run_engine(const QString& carrier, const QString& output, bool limit_file_size) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (limit_file_size) {
        const rlimit limit{FILE_SIZE_LIMIT, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    const StegoResult result = StegoEngine::encode(carrier, MESSAGE, output);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return {result.ok, result.text};
}

} // namespace

class TestFailingDisk final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void failures_keep_every_file_data();
    void failures_keep_every_file();
    void cancelled_job_leaves_nothing_data();
    void cancelled_job_leaves_nothing();
    void renamed_output_replaces_nothing_data();
    void renamed_output_replaces_nothing();
};

void TestFailingDisk::initTestCase() {
    HAS_IMAGE_LIB = probe_image_lib();
    QVERIFY(HAS_IMAGE_LIB);
}

void TestFailingDisk::failures_keep_every_file_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("companion");
    const char* carriers[] = {"notes.txt", "data.bin", "photo.png", "song.wav"};
    const char* faults[] = {"unwritable folder", "output is a folder", "disk full", "disk full over carrier",
                            "carrier removed"};
    for (const bool companion : {true, false})
        for (const char* carrier : carriers)
            for (const char* fault : faults)
                QTest::addRow("%s, %s, %s", companion ? "companion" : "engine", carrier, fault)
                    << QString::fromLatin1(carrier) << QString::fromLatin1(fault) << companion;
}

void TestFailingDisk::failures_keep_every_file() {
    QFETCH(QString, carrier);
    QFETCH(QString, fault);
    QFETCH(bool, companion);
    QTemporaryDir dir;
    const QString carrier_path = dir.filePath(carrier);
    const QByteArray original = carrier_bytes(carrier);
    write_file(carrier_path, original);
    // The output keeps the carrier's extension, so no method renames it away from the fault.
    QString output = dir.filePath(QStringLiteral("out_") + carrier);
    write_file(output, "earlier output");
    bool limit = false;
    if (fault == u"unwritable folder") {
        output = unwritable_folder(dir.path()) + QStringLiteral("/out_") + carrier;
    } else if (fault == u"output is a folder") {
        output = dir.filePath(QStringLiteral("folder_") + carrier);
        QDir(dir.path()).mkdir(QStringLiteral("folder_") + carrier);
    } else if (fault == u"disk full") {
        limit = true;
    } else if (fault == u"disk full over carrier") {
        limit = true;
        output = carrier_path;
    } else if (fault == u"carrier removed") {
        QFile::remove(carrier_path);
    }
    const QStringList before = entries(dir.path());

    const Outcome outcome =
        companion ? run_companion(carrier_path, output, limit) : run_engine(carrier_path, output, limit);
    QVERIFY2(!outcome.ok, qPrintable(outcome.text));
    QVERIFY2(outcome.text.size() > 10, qPrintable(outcome.text));
    if (limit)
        QVERIFY2(outcome.text.contains(u"File too large"), qPrintable(outcome.text));
    QCOMPARE(entries(dir.path()), before);
    if (fault != u"carrier removed")
        QCOMPARE(read_file(carrier_path), original);
    if (output != carrier_path && QFileInfo(output).isFile())
        QCOMPARE(read_file(output), QByteArray("earlier output"));
}

void TestFailingDisk::cancelled_job_leaves_nothing_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<bool>("at_first_progress");
    for (const char* carrier : {"notes.txt", "data.bin", "photo.png", "song.wav"})
        for (const bool at_first_progress : {false, true})
            // Text and end-of-file jobs report progress only once they are done.
            if (!at_first_progress || QByteArray(carrier).endsWith(".png") || QByteArray(carrier).endsWith(".wav"))
                QTest::addRow("%s, %s", carrier,
                              at_first_progress ? "stopped at the first progress report" : "stopped before")
                    << QString::fromLatin1(carrier) << at_first_progress;
}

// A stop asked for at any point leaves the folder as it was: no output, no temporary file, and
// the earlier output untouched.
void TestFailingDisk::cancelled_job_leaves_nothing() {
    QFETCH(QString, carrier);
    QFETCH(bool, at_first_progress);
    QTemporaryDir dir;
    const QString carrier_path = dir.filePath(carrier);
    write_file(carrier_path, carrier_bytes(carrier));
    const QString output = dir.filePath(QStringLiteral("out_") + carrier);
    write_file(output, "earlier output");
    const QStringList before = entries(dir.path());

    quenvale::CancelFlag cancel{!at_first_progress};
    QList<int> reports;
    const ProgressCallback stop_at_first = [&](int percent) {
        reports << percent;
        cancel = true;
    };
    const StegoResult encoded = StegoEngine::encode(carrier_path, MESSAGE, output, stop_at_first, &cancel);
    QCOMPARE(encoded.ok, false);
    QCOMPARE(encoded.text, quenvale::CANCELLED);
    QVERIFY2(!reports.contains(100), qPrintable(QString::number(reports.size())));
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(read_file(output), QByteArray("earlier output"));

    // Extraction stops the same way, from a steg file that holds a message.
    const StegoResult written = StegoEngine::encode(carrier_path, MESSAGE, output);
    QVERIFY2(written.ok, qPrintable(written.text));
    cancel = !at_first_progress;
    reports.clear();
    const StegoResult decoded = StegoEngine::decode(written.text, stop_at_first, &cancel);
    QCOMPARE(decoded.ok, false);
    QCOMPARE(decoded.text, quenvale::CANCELLED);
    QVERIFY(!reports.contains(100));
}

void TestFailingDisk::renamed_output_replaces_nothing_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("companion");
    // The written name stands beside the carrier; when it is the carrier's own name, the
    // carrier itself would be replaced.
    const struct {
        const char* carrier;
        const char* requested;
        const char* written;
    } rows[] = {
        {"photo.png", "photo.gif", "photo.png"},    {"photo.png", "photo.jpg", "photo.png"},
        {"photo.png", "family.JPEG", "family.png"}, {"song.wav", "song.mp3", "song.wav"},
        {"song.wav", "take", "take.wav"},
    };
    for (const bool companion : {true, false})
        for (const auto& row : rows)
            QTest::addRow("%s, %s over %s from %s", companion ? "companion" : "engine", row.requested, row.written,
                          row.carrier)
                << QString::fromLatin1(row.carrier) << QString::fromLatin1(row.requested)
                << QString::fromLatin1(row.written) << companion;
}

void TestFailingDisk::renamed_output_replaces_nothing() {
    QFETCH(QString, carrier);
    QFETCH(QString, requested);
    QFETCH(QString, written);
    QFETCH(bool, companion);
    QTemporaryDir dir;
    const QString carrier_path = dir.filePath(carrier);
    const QByteArray original = carrier_bytes(carrier);
    write_file(carrier_path, original);
    const QString written_path = dir.filePath(written);
    if (written_path != carrier_path)
        write_file(written_path, "somebody's file");
    const QByteArray before = read_file(written_path);
    const QStringList names = entries(dir.path());

    const QString requested_path = dir.filePath(requested);
    const Outcome outcome = companion ? run_companion(carrier_path, requested_path, false)
                                      : run_engine(carrier_path, requested_path, false);
    QVERIFY2(!outcome.ok, qPrintable(outcome.text));
    QVERIFY2(outcome.text.contains(requested_path) && outcome.text.contains(written_path), qPrintable(outcome.text));
    QCOMPARE(entries(dir.path()), names);
    QCOMPARE(read_file(written_path), before);
    QCOMPARE(read_file(carrier_path), original);

    // Once nothing stands under the written name, the same request writes it.
    QFile::remove(written_path);
    if (written_path == carrier_path)
        return;
    const Outcome free = companion ? run_companion(carrier_path, requested_path, false)
                                   : run_engine(carrier_path, requested_path, false);
    QVERIFY2(free.ok, qPrintable(free.text));
    QVERIFY(QFileInfo(written_path).isFile());
}

QTEST_GUILESS_MAIN(TestFailingDisk)
#include "tst_failing_disk.moc"
