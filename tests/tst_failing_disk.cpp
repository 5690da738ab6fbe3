#include "fixtures.h"
#include "has_image_lib.h"
#include "stego_engine.h"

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
        fixtures::WavLayout wav;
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
};

void TestFailingDisk::initTestCase() {
    quenvale::HAS_IMAGE_LIB = quenvale::probe_image_lib();
    QVERIFY(quenvale::HAS_IMAGE_LIB);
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
    fixtures::write_file(carrier_path, original);
    // The output keeps the carrier's extension, so no method renames it away from the fault.
    QString output = dir.filePath(QStringLiteral("out_") + carrier);
    fixtures::write_file(output, "earlier output");
    bool limit = false;
    if (fault == u"unwritable folder") {
        output = fixtures::unwritable_folder(dir.path()) + QStringLiteral("/out_") + carrier;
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
    const QStringList before = fixtures::entries(dir.path());

    const Outcome outcome =
        companion ? run_companion(carrier_path, output, limit) : run_engine(carrier_path, output, limit);
    QVERIFY2(!outcome.ok, qPrintable(outcome.text));
    QVERIFY2(outcome.text.size() > 10, qPrintable(outcome.text));
    if (limit)
        QVERIFY2(outcome.text.contains(u"File too large"), qPrintable(outcome.text));
    QCOMPARE(fixtures::entries(dir.path()), before);
    if (fault != u"carrier removed")
        QCOMPARE(fixtures::read_file(carrier_path), original);
    if (output != carrier_path && QFileInfo(output).isFile())
        QCOMPARE(fixtures::read_file(output), QByteArray("earlier output"));
}

QTEST_GUILESS_MAIN(TestFailingDisk)
#include "tst_failing_disk.moc"
