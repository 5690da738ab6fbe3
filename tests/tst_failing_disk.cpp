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

// A carrier large enough that its steg file cannot be written under FILE_SIZE_LIMIT.
QByteArray carrier_bytes(const QString& name) {
    if (name.endsWith(u".txt"))
        return QByteArray(64 * 1024, 'a');
    if (name.endsWith(u".png")) {
        // Noise, so that the steg picture cannot compress below the limit either.
        QImage image(160, 120, QImage::Format_RGB32);
        quint32 state = 12345;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, (state = state * 1664525u + 1013904223u) >> 8);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        return bytes;
    }
    return QByteArray(64 * 1024, '\x5A');
}

struct Run {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the companion, optionally with a file-size limit whose signal is ignored, so
// that a write past the limit fails with EFBIG as it would on a full disk.
Run run_cli(const QStringList& args, bool limit_file_size) {
    QProcess process;
    if (limit_file_size) {
        process.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(QStringLiteral(QUENVALE_CLI_PATH), args);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestFailingDisk final : public QObject {
    Q_OBJECT

private slots:
    void failures_keep_every_file_data();
    void failures_keep_every_file();
};

void TestFailingDisk::failures_keep_every_file_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("fault");
    const char* carriers[] = {"notes.txt", "data.bin", "photo.png"};
    const char* faults[] = {"unwritable folder", "output is a folder", "disk full", "disk full over carrier",
                            "carrier removed"};
    for (const char* carrier : carriers)
        for (const char* fault : faults)
            QTest::addRow("%s, %s", carrier, fault) << QString::fromLatin1(carrier) << QString::fromLatin1(fault);
}

void TestFailingDisk::failures_keep_every_file() {
    QFETCH(QString, carrier);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString carrier_path = dir.filePath(carrier);
    const QByteArray original = carrier_bytes(carrier);
    write_file(carrier_path, original);
    QString output = dir.filePath(QStringLiteral("out_") + carrier);
    write_file(output, "earlier output");
    bool limit = false;
    if (fault == u"unwritable folder") {
        output = unwritable_folder(dir.path()) + QStringLiteral("/out_") + carrier;
    } else if (fault == u"output is a folder") {
        output = dir.filePath(QStringLiteral("folder"));
        QDir(dir.path()).mkdir(QStringLiteral("folder"));
    } else if (fault == u"disk full") {
        limit = true;
    } else if (fault == u"disk full over carrier") {
        limit = true;
        output = carrier_path;
    } else if (fault == u"carrier removed") {
        QFile::remove(carrier_path);
    }
    const QStringList before = entries(dir.path());

    const Run run = run_cli({QStringLiteral("encode"), carrier_path, output, QStringLiteral("-m"),
                             QStringLiteral("a message that does not fit")},
                            limit);
    QCOMPARE(run.exit_code, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.size() > 10 && run.err.endsWith('\n'), run.err.constData());
    if (limit)
        QVERIFY2(run.err.contains("File too large"), run.err.constData());
    QCOMPARE(entries(dir.path()), before);
    if (fault != u"carrier removed")
        QCOMPARE(read_file(carrier_path), original);
    if (output != carrier_path && QFileInfo(output).isFile())
        QCOMPARE(read_file(output), QByteArray("earlier output"));
}

QTEST_GUILESS_MAIN(TestFailingDisk)
#include "tst_failing_disk.moc"
