// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "group_thousands.h"
#include "has_image_lib.h"
#include "methods/written_output_path.h"
#include "stego_engine.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// A carrier of the kind its name selects, small enough for any short message.
QString small_carrier(const QString& path) {
    // The suffix test is case-sensitive, so a name such as photo.PNG would drop to the last branch
    // and hold only the text "Hello". That branch serves both the text and the end-of-file
    // carriers.
    if (path.endsWith(u".png")) {
        if (!fixtures::write_picture(path, 20, 10))
            qFatal("cannot write fixture %s", qPrintable(path));
    } else if (path.endsWith(u".wav")) {
        fixtures::write_file(path, fixtures::make_wav(fixtures::wav_layout(1, 8, QByteArray(400, 'w'))));
    } else {
        fixtures::write_file(path, "Hello");
    }
    return path;
}

} // namespace

// Checks how the engine's behaviour follows from file names: the capacity text, the name really
// written, and which method extraction tries. Qt Test calls each slot ending in _data to fill a
// table, then runs the slot of the same base name once per row, so the two must agree on column
// names and types. Each test that touches the disk makes its own temporary folder, and rows share
// no state. Encoding returns the written path in text when it succeeds, and the later checks and
// decodes build on that.
class TestDispatch final : public QObject {
    Q_OBJECT

private slots:
    void thousands_data();
    void thousands();
    void capacity_data();
    void capacity();
    void extraction_follows_steg_name();
    void written_output_data();
    void written_output();
    void long_messages_round_trip_data();
    void long_messages_round_trip();
};

// The rows sit on the grouping edges: 999 takes no comma and 1000 takes its first, while 123456
// fills its leading group exactly and must not begin with a comma. The sign is not counted as a
// digit, so -1234 gives "-1,234".
void TestDispatch::thousands_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1000") << qint64(1000) << "1,000";
    QTest::newRow("123456") << qint64(123456) << "123,456";
    QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
    QTest::newRow("negative") << qint64(-1234) << "-1,234";
}

void TestDispatch::thousands() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(quenvale::group_thousands(value), text);
}

void TestDispatch::capacity_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size"); // -1: no such file, -2: a folder
    QTest::addColumn<bool>("image_lib");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << "notes.TXT" << 1234567 << true << "Unlimited (zero-width injection, carrier 1,234,567 B)";
    QTest::newRow("binary") << "report.pdf" << 12 << true << "Unlimited (EOF append, carrier 12 B)";
    QTest::newRow("empty binary") << "README" << 0 << true << "Unlimited (EOF append, carrier 0 B)";
    // With image support off, a picture is treated like any other binary file, so the row needs no
    // real PNG and 2,048 filler bytes will do.
    QTest::newRow("image without image support")
        << "photo.png" << 2048 << false << "Unlimited (EOF append, carrier 2,048 B)";
    QTest::newRow("missing") << "gone.txt" << -1 << true << "Unknown";
    QTest::newRow("folder") << "dir.txt" << -2 << true << "Unknown";
}

void TestDispatch::capacity() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(bool, image_lib);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    // Zero belongs here, since an empty file must exist to be reported as 0 B. A size of -1
    // matches neither branch and leaves the path missing.
    if (size >= 0)
        fixtures::write_file(file, QByteArray(size, 'x'));
    else if (size == -2)
        QDir(dir.path()).mkdir(name);
    // It has to be in place before the capacity is asked for, because the answer for a picture
    // depends on it.
    const quenvale::ImageLibOverride forced(image_lib);
    const QString capacity = StegoEngine::capacity_info(file);
    QCOMPARE(capacity, text);
}

void TestDispatch::extraction_follows_steg_name() {
    QTemporaryDir dir;
    fixtures::write_file(dir.filePath(QStringLiteral("in.txt")), "Hello");
    const StegoResult hidden = StegoEngine::encode(dir.filePath(QStringLiteral("in.txt")), QStringLiteral("m"),
                                                   dir.filePath(QStringLiteral("hidden.dat")));
    QVERIFY(hidden.ok);
    QCOMPARE(hidden.text, dir.filePath(QStringLiteral("hidden.dat")));
    const StegoResult found = StegoEngine::decode(dir.filePath(QStringLiteral("hidden.dat")));
    QVERIFY(!found.ok);
    QCOMPARE(found.text, QStringLiteral("No hidden message found in file."));
}

void TestDispatch::written_output_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("written");
    QTest::newRow("image to JPEG") << "photo.png"
                                   << "out.JPG"
                                   << "out.png";
    QTest::newRow("image to long JPEG") << "photo.png"
                                        << "out.jpeg"
                                        << "out.png";
    QTest::newRow("image to GIF") << "photo.png"
                                  << "out.gif"
                                  << "out.png";
    QTest::newRow("image to BMP") << "photo.png"
                                  << "out.bmp"
                                  << "out.bmp";
    QTest::newRow("audio to MP3") << "song.wav"
                                  << "out.mp3"
                                  << "out.wav";
    QTest::newRow("audio without extension") << "song.wav"
                                             << "out"
                                             << "out.wav";
    QTest::newRow("audio to upper-case WAV") << "song.wav"
                                             << "out.WAV"
                                             << "out.WAV";
    QTest::newRow("text to JPEG") << "notes.txt"
                                  << "out.jpg"
                                  << "out.jpg";
    QTest::newRow("binary to GIF") << "data.bin"
                                   << "out.gif"
                                   << "out.gif";
}

// The name the engine announces is the one encoding really writes.
void TestDispatch::written_output() {
    QFETCH(QString, carrier);
    QFETCH(QString, requested);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString carrier_path = small_carrier(dir.filePath(carrier));
    // The name is asked for before encoding, so the answer cannot depend on an output that already
    // exists.
    QCOMPARE(quenvale::written_output_path(carrier_path, dir.filePath(requested)), dir.filePath(written));

    const StegoResult hidden = StegoEngine::encode(carrier_path, QStringLiteral("m"), dir.filePath(requested));
    QVERIFY2(hidden.ok, qPrintable(hidden.text));
    QCOMPARE(hidden.text, dir.filePath(written));
    QVERIFY(QFileInfo::exists(dir.filePath(written)));
}

void TestDispatch::long_messages_round_trip_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("output");
    // The row readers (PNG, BMP), the whole-picture loader (TIFF), WAV samples and text.
    for (const char* name : {"photo.png", "photo.bmp", "photo.tif", "song.wav", "notes.txt"}) {
        const QString carrier = QString::fromLatin1(name);
        // The prefix leaves the extension as it was, so carrier and output call for the same
        // method.
        QTest::newRow(name) << carrier << u"out_" + carrier;
    }
}

// A message longer than the bytes extraction keeps while it looks for the end marker is read
// again from the steg file: it comes back whole, through every method's walk, read-back included.
void TestDispatch::long_messages_round_trip() {
    QFETCH(QString, carrier);
    QFETCH(QString, output);
    QTemporaryDir dir;
    QString message;
    // The size counts UTF-16 units, so the message passes 4,194,304 + 1,000 units and is longer
    // still in UTF-8. The line number makes each line different, so a lost or repeated stretch
    // would show.
    for (int i = 0; message.size() < (4 << 20) + 1000; ++i)
        message += QStringLiteral("line %1: caf\u00E9 \U0001F600\n").arg(i);
    // The qint64 factor keeps the product in 64 bits even where Qt sizes are 32 bits wide.
    const qint64 bits = (message.toUtf8().size() + StegoEngine::DELIMITER.size()) * qint64(8);
    const QString carrier_path = dir.filePath(carrier);
    if (carrier.endsWith(u".wav")) {
        // Each sample byte carries one bit, so the data needs one byte per bit; 100 are spare.
        fixtures::write_file(carrier_path,
                             fixtures::make_wav(fixtures::wav_layout(1, 8, QByteArray(bits + 100, '\x40'))));
    } else if (carrier.endsWith(u".txt")) {
        fixtures::write_file(carrier_path, "Hello");
    } else {
        // A pixel carries three bits, one per colour channel. For 300 bits the root of 100 is 10,
        // so the side is 12 and 144 pixels hold 432 bits; adding 2 covers the fraction that int()
        // cuts off.
        const int side = int(std::sqrt(double(bits) / 3)) + 2;
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(qRgb(90, 120, 200));
        QVERIFY(image.save(carrier_path));
    }
    const StegoResult written = StegoEngine::encode(carrier_path, message, dir.filePath(output));
    QVERIFY2(written.ok, qPrintable(written.text.left(300)));
    const StegoResult found = StegoEngine::decode(written.text);
    QVERIFY2(found.ok, qPrintable(found.text.left(300)));
    // QVERIFY rather than QCOMPARE, so a mismatch does not format two strings of millions of
    // characters for the log.
    QVERIFY(found.text == message);
}

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
