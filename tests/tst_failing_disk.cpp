// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_path.h"
#include "files/file_io.h"
#include "files/message_read_back.h"
#include "fixtures.h"
#include "has_image_lib.h"
#include "stego_engine.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace {

constexpr qint64 FILE_SIZE_LIMIT = 16 * 1024;
const QString MESSAGE = QStringLiteral("a message that does not fit");

// A carrier large enough that its steg file cannot be written under FILE_SIZE_LIMIT.
QByteArray carrier_bytes(const QString& name) {
    if (name.endsWith(u".txt"))
        return QByteArray(64 * 1024, 'a');
    if (name.endsWith(u".png") || name.endsWith(u".tif")) {
        // Varied pixels, so that the picture does not compress below the limit.
        QImage image(128, 128, QImage::Format_RGB888);
        quint32 noise = 12345;
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < 3 * image.width(); ++x) {
                noise = noise * 1103515245u + 12345u;
                row[x] = static_cast<uchar>(noise >> 24);
            }
        }
        QByteArray picture;
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, name.endsWith(u".png") ? "PNG" : "TIFF");
        return picture;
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
#ifdef Q_OS_UNIX
    if (limit_file_size) {
        process.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(FILE_SIZE_LIMIT), rlim_t(FILE_SIZE_LIMIT)};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
#else
    Q_ASSERT(!limit_file_size);
#endif
    process.start(cli_path(), {QStringLiteral("encode"), carrier, output, QStringLiteral("-m"), MESSAGE});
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
#ifdef Q_OS_UNIX
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (limit_file_size) {
        const rlimit limit{rlim_t(FILE_SIZE_LIMIT), saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    const StegoResult result = StegoEngine::encode(carrier, MESSAGE, output);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
#else
    Q_ASSERT(!limit_file_size);
    const StegoResult result = StegoEngine::encode(carrier, MESSAGE, output);
#endif
    return {result.ok, result.text};
}

#ifdef Q_OS_WIN
DWORD attributes_of(const QString& path) {
    return GetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
}

bool set_attributes(const QString& path, DWORD attributes) {
    return SetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), attributes);
}
#endif

const char* const CARRIERS[] = {"notes.txt", "data.bin", "photo.png", "photo.tif", "song.wav"};

} // namespace

class TestFailingDisk final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void failures_keep_every_file_data();
    void failures_keep_every_file();
    void cancelled_job_leaves_nothing_data();
    void cancelled_job_leaves_nothing();
    void read_back_data();
    void read_back();
    void refused_read_back_replaces_nothing();
    void replaced_file_keeps_owner_and_mode();
    void planted_link_is_not_followed_data();
    void planted_link_is_not_followed();
    void longest_names_are_replaced();
    void renamed_output_replaces_nothing_data();
    void renamed_output_replaces_nothing();
    void output_that_is_not_a_file_data();
    void output_that_is_not_a_file();
    void longest_paths_are_replaced();
    void write_only_output_is_replaced_data();
    void write_only_output_is_replaced();
#ifdef Q_OS_WIN
    void read_only_output_is_refused_data();
    void read_only_output_is_refused();
    void replaced_file_keeps_attributes_data();
    void replaced_file_keeps_attributes();
#endif
};

void TestFailingDisk::initTestCase() {
    QVERIFY(quenvale::HAS_IMAGE_LIB);
}

void TestFailingDisk::failures_keep_every_file_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("companion");
    const char* faults[] = {"unwritable folder", "output is a folder", "disk full", "disk full over carrier",
                            "carrier removed"};
    for (const bool companion : {true, false})
        for (const char* carrier : CARRIERS)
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
#ifdef Q_OS_WIN
        QSKIP("a full disk is made with a file-size limit, which Windows does not have");
#endif
        limit = true;
    } else if (fault == u"disk full over carrier") {
#ifdef Q_OS_WIN
        QSKIP("a full disk is made with a file-size limit, which Windows does not have");
#endif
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

void TestFailingDisk::cancelled_job_leaves_nothing_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<bool>("at_first_progress");
    for (const char* carrier : CARRIERS)
        for (const bool at_first_progress : {false, true})
            // Text and end-of-file jobs report progress only once they are done.
            if (!at_first_progress || (!QByteArray(carrier).endsWith(".txt") && !QByteArray(carrier).endsWith(".bin")))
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
    fixtures::write_file(carrier_path, carrier_bytes(carrier));
    const QString output = dir.filePath(QStringLiteral("out_") + carrier);
    fixtures::write_file(output, "earlier output");
    const QStringList before = fixtures::entries(dir.path());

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
    QCOMPARE(fixtures::entries(dir.path()), before);
    QCOMPARE(fixtures::read_file(output), QByteArray("earlier output"));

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

void TestFailingDisk::read_back_data() {
    QTest::addColumn<bool>("found_ok");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ends_at_marker");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same message") << true << "héllo"
                                  << "héllo" << true << true;
    QTest::newRow("empty message") << true << ""
                                   << "" << true << true;
    QTest::newRow("cut at its own marker") << true << "a"
                                           << "a<<STEG_END>>b" << true << true;
    QTest::newRow("a trailer keeps the marker") << true << "a<<STEG_END>>b"
                                                << "a<<STEG_END>>b" << false << true;
    QTest::newRow("another message") << true << "hallo"
                                     << "hello" << true << false;
    QTest::newRow("one bit lost") << true << "hello"
                                  << "hello!" << false << false;
    QTest::newRow("nothing found") << false << "No hidden message found in image."
                                   << "hello" << true << false;
}

void TestFailingDisk::read_back() {
    QFETCH(bool, found_ok);
    QFETCH(QString, found);
    QFETCH(QString, message);
    QFETCH(bool, ends_at_marker);
    QFETCH(bool, accepted);
    const QString verdict = quenvale::compare_read_back({found_ok, found}, message, ends_at_marker).error();
    QCOMPARE(verdict.isEmpty(), accepted);
    if (!found_ok)
        QVERIFY2(verdict.contains(found) && verdict.contains(u"nothing was replaced"), qPrintable(verdict));
}

// A file that fails its read-back never takes the target's place, and leaves nothing beside it.
void TestFailingDisk::refused_read_back_replaces_nothing() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    fixtures::write_file(target, "earlier output");
    QByteArray seen;
    const QString error =
        quenvale::write_atomically(target, {QByteArrayView("new bytes")}, [&](const QString& path) -> quenvale::Status {
            seen = fixtures::read_file(path);
            return QStringLiteral("refused");
        }).error();
    QCOMPARE(error, QStringLiteral("refused"));
    QCOMPARE(seen, QByteArray("new bytes"));
    QCOMPARE(fixtures::read_file(target), QByteArray("earlier output"));
    QCOMPARE(fixtures::entries(dir.path()), QStringList{QStringLiteral("out.bin")});
}

// Root replacing somebody's file leaves it theirs, and a read-only file stays read-only.
void TestFailingDisk::replaced_file_keeps_owner_and_mode() {
#ifdef Q_OS_WIN
    QSKIP("POSIX modes and owners; Windows attributes have tests of their own");
#else
    QTemporaryDir dir;
    const QString carrier = dir.filePath(QStringLiteral("notes.txt"));
    fixtures::write_file(carrier, "some notes");
    const QString output = dir.filePath(QStringLiteral("out.txt"));
    fixtures::write_file(output, "earlier output");
    const QByteArray native = QFile::encodeName(output);
    QCOMPARE(chmod(native.constData(), 0444), 0);
    const bool root = geteuid() == 0;
    if (root)
        QCOMPARE(chown(native.constData(), 4321, 4322), 0);

    const StegoResult result = StegoEngine::encode(carrier, MESSAGE, output);
    QVERIFY2(result.ok, qPrintable(result.text));
    struct stat after {};
    QCOMPARE(stat(native.constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, mode_t(0444));
    if (root) {
        QCOMPARE(after.st_uid, uid_t(4321));
        QCOMPARE(after.st_gid, gid_t(4322));
    }
    QCOMPARE(StegoEngine::decode(output).text, MESSAGE);
#endif
}

void TestFailingDisk::planted_link_is_not_followed_data() {
    QTest::addColumn<uint>("link_owner"); // 0: the user running the test
    QTest::addColumn<bool>("followed");
    QTest::newRow("own link") << 0u << true;
    QTest::newRow("another user's link") << 4321u << false;
}

// In a sticky world-writable folder such as /tmp, a link another user placed there is not
// followed: whoever runs the program would replace a file the link's owner cannot reach.
void TestFailingDisk::planted_link_is_not_followed() {
#ifdef Q_OS_WIN
    QSKIP("sticky shared folders are a POSIX protection; Windows has none");
#else
    QFETCH(uint, link_owner);
    QFETCH(bool, followed);
    if (link_owner != 0 && geteuid() != 0)
        QSKIP("giving a link to another user needs root");
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    QCOMPARE(chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString precious = dir.filePath(QStringLiteral("precious.txt"));
    fixtures::write_file(precious, "precious");
    const QString link = shared + QStringLiteral("/out.txt");
    QVERIFY(QFile::link(precious, link));
    if (link_owner != 0)
        QCOMPARE(lchown(QFile::encodeName(link).constData(), link_owner, link_owner), 0);
    const QString carrier = dir.filePath(QStringLiteral("notes.txt"));
    fixtures::write_file(carrier, "some notes");

    const StegoResult result = StegoEngine::encode(carrier, MESSAGE, link);
    QCOMPARE(result.ok, followed);
    QVERIFY(QFileInfo(link).isSymLink());
    if (followed) {
        QCOMPARE(StegoEngine::decode(precious).text, MESSAGE);
    } else {
        QVERIFY2(result.text.contains(u"another user"), qPrintable(result.text));
        QCOMPARE(fixtures::read_file(precious), QByteArray("precious"));
    }
#endif
}

// A name of up to the file system's 255 bytes can be written and then replaced.
void TestFailingDisk::longest_names_are_replaced() {
    QTemporaryDir dir;
    const QString carrier = dir.filePath(QStringLiteral("notes.txt"));
    fixtures::write_file(carrier, "some notes");
    for (const int length : {249, 255}) {
        const QString output = dir.filePath(QString(length - 4, u'n') + QStringLiteral(".txt"));
        for (const QString& message : {QStringLiteral("first"), QStringLiteral("second")}) {
            const StegoResult result = StegoEngine::encode(carrier, message, output);
            QVERIFY2(result.ok, qPrintable(result.text));
            QCOMPARE(StegoEngine::decode(output).text, message);
        }
    }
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
    fixtures::write_file(carrier_path, original);
    const QString written_path = dir.filePath(written);
    if (written_path != carrier_path)
        fixtures::write_file(written_path, "somebody's file");
    const QByteArray before = fixtures::read_file(written_path);
    const QStringList names = fixtures::entries(dir.path());

    const QString requested_path = dir.filePath(requested);
    const Outcome outcome = companion ? run_companion(carrier_path, requested_path, false)
                                      : run_engine(carrier_path, requested_path, false);
    QVERIFY2(!outcome.ok, qPrintable(outcome.text));
    QVERIFY2(outcome.text.contains(QDir::toNativeSeparators(requested_path)) &&
                 outcome.text.contains(QDir::toNativeSeparators(written_path)),
             qPrintable(outcome.text));
    QCOMPARE(fixtures::entries(dir.path()), names);
    QCOMPARE(fixtures::read_file(written_path), before);
    QCOMPARE(fixtures::read_file(carrier_path), original);

    // Once nothing stands under the written name, the same request writes it.
    QFile::remove(written_path);
    if (written_path == carrier_path)
        return;
    const Outcome free = companion ? run_companion(carrier_path, requested_path, false)
                                   : run_engine(carrier_path, requested_path, false);
    QVERIFY2(free.ok, qPrintable(free.text));
    QVERIFY(QFileInfo(written_path).isFile());
}

void TestFailingDisk::output_that_is_not_a_file_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("companion");
#ifdef Q_OS_WIN
    // A device's name stands for the device in every folder; a pipe lives in a namespace of its own.
    const char* kinds[] = {"device name NUL", "named pipe"};
#else
    const char* kinds[] = {"FIFO", "character device", "link to /dev/null"};
#endif
    for (const bool companion : {true, false})
        for (const char* carrier : CARRIERS)
            for (const char* kind : kinds)
                // Pictures and sounds are written under a name with their extension, and only older
                // Windows takes NUL.png or NUL.wav for the device.
                if (QByteArray(kind) != "device name NUL" || QByteArray(carrier).endsWith(".txt") ||
                    QByteArray(carrier).endsWith(".bin"))
                    QTest::addRow("%s, %s over a %s", companion ? "companion" : "engine", carrier, kind)
                        << QString::fromLatin1(carrier) << QString::fromLatin1(kind) << companion;
}

// A pipe, a device or a link to one is never replaced by a regular file: the run fails before
// anything is written, and the pipe or device is still there.
void TestFailingDisk::output_that_is_not_a_file() {
    QFETCH(QString, carrier);
    QFETCH(QString, kind);
    QFETCH(bool, companion);
    QTemporaryDir dir;
    const QString carrier_path = dir.filePath(carrier);
    fixtures::write_file(carrier_path, carrier_bytes(carrier));
#ifdef Q_OS_WIN
    QString output = dir.filePath(QStringLiteral("NUL"));
    HANDLE pipe = INVALID_HANDLE_VALUE;
    if (kind == u"named pipe") {
        output = QStringLiteral("\\\\.\\pipe\\quenvale-%1-out_%2").arg(QCoreApplication::applicationPid()).arg(carrier);
        // Without waiting, so that the test can ask whether anybody connected.
        pipe = CreateNamedPipeW(reinterpret_cast<const wchar_t*>(output.utf16()), PIPE_ACCESS_INBOUND,
                                PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 0, 0, 0, nullptr);
        QVERIFY(pipe != INVALID_HANDLE_VALUE);
    }
    const auto close_pipe = qScopeGuard([pipe] {
        if (pipe != INVALID_HANDLE_VALUE)
            CloseHandle(pipe);
    });
    const QStringList names = fixtures::entries(dir.path());

    const Outcome outcome =
        companion ? run_companion(carrier_path, output, false) : run_engine(carrier_path, output, false);
    QVERIFY2(!outcome.ok, qPrintable(outcome.text));
    QVERIFY2(outcome.text.contains(u"not a regular file"), qPrintable(outcome.text));
    QCOMPARE(fixtures::entries(dir.path()), names);
    if (pipe != INVALID_HANDLE_VALUE) {
        // Nobody connected to the pipe: the run told it by its name alone.
        QVERIFY(!ConnectNamedPipe(pipe, nullptr));
        QCOMPARE(GetLastError(), DWORD(ERROR_PIPE_LISTENING));
    }
#else
    const QString output = dir.filePath(QStringLiteral("out_") + carrier);
    const QByteArray native = QFile::encodeName(output);
    if (kind == u"FIFO") {
        QCOMPARE(mkfifo(native.constData(), 0600), 0);
    } else if (kind == u"character device") {
        if (geteuid() != 0)
            QSKIP("making a device needs root");
        QCOMPARE(mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)), 0); // what /dev/null is
    } else {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), output));
    }
    struct stat before {};
    QCOMPARE(lstat(native.constData(), &before), 0);
    const QStringList names = fixtures::entries(dir.path());

    const Outcome outcome =
        companion ? run_companion(carrier_path, output, false) : run_engine(carrier_path, output, false);
    QVERIFY2(!outcome.ok, qPrintable(outcome.text));
    QVERIFY2(outcome.text.contains(u"not a regular file"), qPrintable(outcome.text));
    struct stat after {};
    QCOMPARE(lstat(native.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(fixtures::entries(dir.path()), names);
    struct stat null {};
    QCOMPARE(stat("/dev/null", &null), 0);
    QVERIFY(S_ISCHR(null.st_mode));
#endif
}

// An output whose path is as long as the system allows is written and replaced, as cp would:
// the temporary file is named relative to its folder, never by a longer path. Windows takes up
// to 32,767 characters through its \\?\ paths (Wine as many bytes as its host); a path of
// 1,000 is far past the 260 that older programs stop at.
void TestFailingDisk::longest_paths_are_replaced() {
    QTemporaryDir dir;
    const QString carrier = dir.filePath(QStringLiteral("notes.txt"));
    fixtures::write_file(carrier, "some notes");
    QString folder = dir.path();
#ifdef Q_OS_WIN
    const qsizetype longest = 1000;
#else
    const qsizetype longest = PATH_MAX - 1;
#endif
    // Folders of 200 bytes until a short name fits just below the limit.
    while (QFile::encodeName(folder).size() + 1 + 200 + 1 + 8 < longest) {
        folder += u'/' + QString(200, u'f');
        QVERIFY(QDir().mkdir(folder));
    }
    const qsizetype used = QFile::encodeName(folder).size() + 1;
    const QString output = folder + u'/' + QString(longest - used - 4, u'n') + QStringLiteral(".txt");
    QCOMPARE(QFile::encodeName(output).size(), longest);
    for (const QString& message : {QStringLiteral("first"), QStringLiteral("second")}) {
        const StegoResult result = StegoEngine::encode(carrier, message, output);
        QVERIFY2(result.ok, qPrintable(result.text));
        QCOMPARE(StegoEngine::decode(output).text, message);
    }
    QCOMPARE(fixtures::entries(folder).size(), 1);
}

void TestFailingDisk::write_only_output_is_replaced_data() {
    QTest::addColumn<QString>("carrier");
    for (const char* carrier : CARRIERS)
        QTest::newRow(carrier) << QString::fromLatin1(carrier);
}

// The owner of a write-only output (mode 0200) may replace it: the new file is read back before
// it takes that mode. Run as an ordinary user, since root reads any file.
void TestFailingDisk::write_only_output_is_replaced() {
    QFETCH(QString, carrier);
#ifdef Q_OS_WIN
    QSKIP("a write-only mode is a POSIX one; Windows has none");
#else
    constexpr uid_t USER = 4321;
    const bool root = geteuid() == 0;
    QTemporaryDir dir;
    const QString carrier_path = dir.filePath(carrier);
    fixtures::write_file(carrier_path, carrier_bytes(carrier));
    const QString output = dir.filePath(QStringLiteral("out_") + carrier);
    fixtures::write_file(output, "earlier output");
    const QByteArray native = QFile::encodeName(output);
    QCOMPARE(chmod(native.constData(), 0200), 0);
    const auto as_user = [] {
        if (setgroups(0, nullptr) != 0 || setgid(USER) != 0 || setuid(USER) != 0)
            _exit(99);
    };
    QString companion = cli_path();
    std::optional<QTemporaryDir> bin;
    if (root) {
        for (const QString& path : {dir.path(), carrier_path, output})
            QCOMPARE(chown(QFile::encodeName(path).constData(), USER, USER), 0);
        // The build may lie below a folder that only root enters (a checkout in /root), so the
        // user runs a copy from a folder anyone enters. The copy needs nothing else of the build:
        // the engine is linked in, and the shared libraries are the system's.
        bin.emplace();
        companion = bin->filePath(QStringLiteral("quenvale-cli"));
        QVERIFY(QFile::copy(cli_path(), companion));
        QCOMPARE(chmod(QFile::encodeName(bin->path()).constData(), 0755), 0);
        QCOMPARE(chmod(QFile::encodeName(companion).constData(), 0755), 0);
        QProcess probe;
        probe.setChildProcessModifier(as_user);
        probe.start(companion, {QStringLiteral("--version")});
        if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP(qPrintable(
                QStringLiteral("user %1 cannot run the companion copied to %2: %3 %4")
                    .arg(USER)
                    .arg(bin->path(), probe.errorString(), QString::fromLocal8Bit(probe.readAllStandardError()))
                    .trimmed()));
    }
    QProcess process;
    if (root)
        process.setChildProcessModifier(as_user);
    process.start(companion, {QStringLiteral("encode"), carrier_path, output, QStringLiteral("-m"), MESSAGE});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    struct stat after {};
    QCOMPARE(stat(native.constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, mode_t(0200));
    QCOMPARE(chmod(native.constData(), 0600), 0);
    QCOMPARE(StegoEngine::decode(output).text, MESSAGE);
#endif
}

#ifdef Q_OS_WIN
void TestFailingDisk::read_only_output_is_refused_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<bool>("companion");
    for (const bool companion : {true, false})
        for (const char* carrier : CARRIERS)
            QTest::addRow("%s, %s", companion ? "companion" : "engine", carrier)
                << QString::fromLatin1(carrier) << companion;
}

// Windows refuses to replace a read-only file, and so does the program, before anything is
// written: the file and its attribute stay as they were.
void TestFailingDisk::read_only_output_is_refused() {
    QFETCH(QString, carrier);
    QFETCH(bool, companion);
    QTemporaryDir dir;
    const QString carrier_path = dir.filePath(carrier);
    fixtures::write_file(carrier_path, carrier_bytes(carrier));
    const QString output = dir.filePath(QStringLiteral("out_") + carrier);
    fixtures::write_file(output, "earlier output");
    QVERIFY(set_attributes(output, FILE_ATTRIBUTE_READONLY));
    const auto writable = qScopeGuard([&] { set_attributes(output, FILE_ATTRIBUTE_NORMAL); });
    const QStringList names = fixtures::entries(dir.path());

    const Outcome outcome =
        companion ? run_companion(carrier_path, output, false) : run_engine(carrier_path, output, false);
    QVERIFY2(!outcome.ok, qPrintable(outcome.text));
    QVERIFY2(outcome.text.contains(u"read-only"), qPrintable(outcome.text));
    QCOMPARE(fixtures::entries(dir.path()), names);
    QCOMPARE(fixtures::read_file(output), QByteArray("earlier output"));
    QVERIFY(attributes_of(output) & FILE_ATTRIBUTE_READONLY);
}

void TestFailingDisk::replaced_file_keeps_attributes_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<bool>("earlier_hidden"); // whether an earlier output stands there, hidden
    for (const char* carrier : CARRIERS) {
        QTest::addRow("%s over a hidden file", carrier) << QString::fromLatin1(carrier) << true;
        QTest::addRow("%s, new file", carrier) << QString::fromLatin1(carrier) << false;
    }
}

// A hidden output stays hidden once replaced; a new output is not hidden, although the new file
// was hidden while it was written.
void TestFailingDisk::replaced_file_keeps_attributes() {
    QFETCH(QString, carrier);
    QFETCH(bool, earlier_hidden);
    QTemporaryDir dir;
    const QString carrier_path = dir.filePath(carrier);
    fixtures::write_file(carrier_path, carrier_bytes(carrier));
    const QString output = dir.filePath(QStringLiteral("out_") + carrier);
    if (earlier_hidden) {
        fixtures::write_file(output, "earlier output");
        QVERIFY(set_attributes(output, FILE_ATTRIBUTE_HIDDEN));
        QVERIFY(attributes_of(output) & FILE_ATTRIBUTE_HIDDEN);
    }
    const StegoResult result = StegoEngine::encode(carrier_path, MESSAGE, output);
    QVERIFY2(result.ok, qPrintable(result.text));
    QCOMPARE(bool(attributes_of(output) & FILE_ATTRIBUTE_HIDDEN), earlier_hidden);
    QCOMPARE(StegoEngine::decode(output).text, MESSAGE);
    QStringList names{carrier, QStringLiteral("out_") + carrier};
    names.sort();
    QCOMPARE(fixtures::entries(dir.path()), names);
}
#endif

QTEST_GUILESS_MAIN(TestFailingDisk)
#include "tst_failing_disk.moc"
