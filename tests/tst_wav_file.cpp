// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "formats/wav/wav_file.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using fixtures::make_wav;
using fixtures::riff_chunk;
using fixtures::wav_layout;
using fixtures::WavLayout;

// Tests reading and writing WAV headers. Most cases are built in memory from a WavLayout, changed
// in one respect and passed through read_header(), where an empty error text means success. The
// rest go through real files in a folder shared by the tests, so their names must differ.
class TestWavFile final : public QObject {
    Q_OBJECT

private slots:
    void reads_header_data();
    void reads_header();
    void refuses_data();
    void refuses();
    void writes_canonical_header();
    void header_only_read_of_file();
    void survives_corruption();

private:
    QTemporaryDir _dir;
};

namespace {

// QBuffer needs an array it may modify, hence the copy, which lives until the reading is done.
QString read_header(const QByteArray& bytes, quenvale::WavHeader* header) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return quenvale::read_wav_header(&buffer, header).error();
}

} // namespace

void TestWavFile::reads_header_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("data_offset");

    // The data starts at 44: 12 bytes of RIFF header, 8 + 16 for the fmt chunk and 8 for the data
    // chunk's own header. Ten bytes of one-byte frames make ten frames.
    QTest::newRow("8-bit mono") << make_wav(wav_layout(1, 8, QByteArray(10, 'x'))) << 1 << 1 << qint64(10)
                                << qint64(44);
    QTest::newRow("16-bit stereo") << make_wav(wav_layout(2, 16, QByteArray(16, 'x'))) << 2 << 2 << qint64(4)
                                   << qint64(44);
    // A trailing partial frame is not a frame.
    QTest::newRow("partial frame") << make_wav(wav_layout(2, 16, QByteArray(10, 'x'))) << 2 << 2 << qint64(2)
                                   << qint64(44);
    QTest::newRow("24-bit") << make_wav(wav_layout(1, 24, QByteArray(9, 'x'))) << 1 << 3 << qint64(3) << qint64(44);
    // 12 bits need two whole bytes, so 8 bytes of data hold four frames.
    QTest::newRow("12 bits round up") << make_wav(wav_layout(1, 12, QByteArray(8, 'x'))) << 1 << 2 << qint64(4)
                                      << qint64(44);
    WavLayout extensible = wav_layout(2, 16, QByteArray(8, 'x'));
    extensible.extensible = true;
    // An extensible fmt chunk has 40 bytes instead of 16, which moves the data from 44 to 68.
    QTest::newRow("extensible PCM") << make_wav(extensible) << 2 << 2 << qint64(2) << qint64(68);
    WavLayout chunks = wav_layout(1, 16, QByteArray(6, 'x'));
    chunks.before_fmt = riff_chunk("JUNK", QByteArray(4, '\0'));
    chunks.before_data = riff_chunk("LIST", QByteArray(3, 'l')); // odd size: a pad byte follows
    chunks.after_data = riff_chunk("id3 ", QByteArray(5, 'i'));
    // JUNK takes 8 + 4 bytes and LIST 8 + 3 + 1 with its pad byte, so the data moves from 44 to
    // 68. Without the pad the reader would look for the next chunk one byte early. The chunk after
    // the data must not add to the three frames.
    QTest::newRow("chunks around data, odd size") << make_wav(chunks) << 1 << 2 << qint64(3) << qint64(68);
    // A file without samples is valid and has zero frames.
    QTest::newRow("empty data") << make_wav(wav_layout(1, 16, {})) << 1 << 2 << qint64(0) << qint64(44);
}

void TestWavFile::reads_header() {
    QFETCH(QByteArray, file);
    QFETCH(int, channels);
    QFETCH(int, width);
    QFETCH(qint64, frames);
    QFETCH(qint64, data_offset);
    quenvale::WavHeader header;
    QCOMPARE(read_header(file, &header), QString());
    QCOMPARE(header.channels, channels);
    QCOMPARE(header.sample_width, width);
    // The rate is the same in every row, so it has no column.
    QCOMPARE(header.frame_rate, 8000u);
    QCOMPARE(header.frame_count, frames);
    QCOMPARE(header.data_offset, data_offset);
}

// Each row breaks one rule and names the exact text expected, so a file refused for the wrong
// reason fails as well.
void TestWavFile::refuses_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    WavLayout float_wav = wav_layout(1, 32, QByteArray(8, '\0'));
    float_wav.tag = 3;
    QTest::newRow("float") << make_wav(float_wav) << "unknown WAV format tag 3";
    WavLayout float_ext = float_wav;
    float_ext.extensible = true;
    // For an extensible file the real format is in the sub-format, and the message says that it
    // was found there.
    float_ext.sub_format = 3;
    QTest::newRow("extensible float") << make_wav(float_ext) << "unknown WAV format tag 3 (extensible)";
    WavLayout adpcm = wav_layout(1, 4, QByteArray(8, '\0'));
    adpcm.tag = 2;
    QTest::newRow("ADPCM") << make_wav(adpcm) << "unknown WAV format tag 2";
    QTest::newRow("not RIFF") << QByteArray("ID3\x03 this is an mp3 really")
                              << "Not a WAV file: it does not start with a RIFF WAVE header.";
    QTest::newRow("RIFF but not WAVE") << (QByteArray("RIFF") + fixtures::le32(4) + "AVI ")
                                       << "Not a WAV file: it does not start with a RIFF WAVE header.";
    QTest::newRow("empty file") << QByteArray() << "Not a WAV file: it does not start with a RIFF WAVE header.";
    // With zero channels or zero bits a frame would have no bytes, and the frame count could not
    // be worked out by division.
    QTest::newRow("zero channels") << make_wav(wav_layout(0, 16, QByteArray(4, '\0')))
                                   << "The WAV file declares zero channels.";
    QTest::newRow("zero bits") << make_wav(wav_layout(1, 0, QByteArray(4, '\0')))
                               << "The WAV file declares a sample width of zero bits.";
    WavLayout truncated = wav_layout(1, 16, QByteArray(100, '\0'));
    truncated.declared_data = 200;
    QTest::newRow("data chunk cut short")
        << make_wav(truncated)
        << "The WAV file is cut short: its \"data\" chunk declares 200 bytes but only 100 follow.";
    WavLayout long_chunk = wav_layout(1, 16, QByteArray(4, '\0'));
    // Only a chunk header with a huge size is inserted. What really follows it is the 8-byte data
    // header and 4 bytes of samples, the 12 in the message. The size does not fit a signed 32-bit
    // number, so it also shows that the reader does not take it as negative.
    long_chunk.before_data = QByteArray("LIST") + fixtures::le32(0xFFFFFFF0u);
    QTest::newRow("chunk beyond the file")
        << make_wav(long_chunk)
        << "The WAV file is cut short: its \"LIST\" chunk declares 4294967280 bytes but only 12 follow.";
    // The RIFF size of 16 is 4 for WAVE, 8 for the chunk header and 4 for the data.
    QTest::newRow("data before fmt") << (QByteArray("RIFF") + fixtures::le32(16) + "WAVE" +
                                         riff_chunk("data", QByteArray(4, '\0')))
                                     << "The WAV file has no fmt chunk before its data.";
    // Cutting 8 bytes off removes the header of the empty data chunk, leaving a file that ends
    // after fmt.
    QTest::newRow("no data chunk") << make_wav(wav_layout(1, 16, {})).chopped(8) << "The WAV file has no data chunk.";
    QTest::newRow("short fmt") << (QByteArray("RIFF") + fixtures::le32(4 + 8 + 14 + 8) + "WAVE" +
                                   riff_chunk("fmt ", QByteArray(14, '\x01')) + riff_chunk("data", {}))
                               << "The WAV fmt chunk is too short (14 bytes).";
    WavLayout short_ext = wav_layout(1, 16, {});
    // Only the tag claims the extensible form; the chunk keeps its 16 bytes and so lacks the
    // sub-format.
    short_ext.tag = 0xFFFE;
    QTest::newRow("short extensible fmt")
        << make_wav(short_ext) << "The extensible WAV fmt chunk is too short (16 bytes).";
}

void TestWavFile::refuses() {
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    quenvale::WavHeader header;
    QCOMPARE(read_header(file, &header), error);
}

void TestWavFile::writes_canonical_header() {
    quenvale::WavHeader format;
    format.channels = 2;
    format.sample_width = 2;
    format.frame_rate = 44100;
    const QByteArray samples = fixtures::samples16({1, -1, 32767, -32768});
    QByteArray header;
    // The data size comes from the argument; the frame count in the format is left unset.
    QCOMPARE(quenvale::canonical_wav_header(format, samples.size(), &header).error(), QString());
    const QString path = _dir.filePath(QStringLiteral("canonical.wav"));
    fixtures::write_file(path, header + samples);
    // The numbers are little-endian: 10b10200 is 0x0002b110, or 176,400 bytes a second, which is
    // 44,100 frames of 2 channels with 2 bytes each.
    const QByteArray expected = QByteArray::fromHex("52494646"    // RIFF
                                                    "2c000000"    // 36 + 8
                                                    "57415645"    // WAVE
                                                    "666d7420"    // fmt
                                                    "10000000"    // 16
                                                    "0100"        // PCM
                                                    "0200"        // channels
                                                    "44ac0000"    // 44100
                                                    "10b10200"    // 44100 * 4
                                                    "0400"        // block align
                                                    "1000"        // 16 bits
                                                    "64617461"    // data
                                                    "08000000") + // 8 bytes
                                samples;
    QCOMPARE(fixtures::read_file(path), expected);

    quenvale::WavFile back;
    QCOMPARE(quenvale::read_wav_file(path, &back).error(), QString());
    // Four samples in two channels make two frames.
    QCOMPARE(back.header.frame_count, qint64(2));
    QCOMPARE(QByteArray(back.samples(), back.header.sample_bytes()), samples);
}

void TestWavFile::header_only_read_of_file() {
    WavLayout big = wav_layout(2, 16, QByteArray(4000, '\0'));
    // A mebibyte of other data stands before the samples, which the reader has to get past to find
    // them. The 4,000 bytes of samples at 4 bytes a frame then give 1,000 frames.
    big.before_data = riff_chunk("LIST", QByteArray(1 << 20, 'l'));
    const QString path = _dir.filePath(QStringLiteral("big.wav"));
    fixtures::write_file(path, make_wav(big));
    quenvale::WavHeader header;
    QCOMPARE(quenvale::read_wav_header(path, &header).error(), QString());
    QCOMPARE(header.frame_count, qint64(1000));

    // Only the start is compared, because the rest of the text may differ between systems.
    QVERIFY(quenvale::read_wav_header(_dir.filePath(QStringLiteral("missing.wav")), &header)
                .error()
                .startsWith(u"Cannot read "));
}

// Every truncation and every flipped byte of a small valid file gives a result or a clear
// text; none may crash or read out of bounds (the sanitizer build checks the latter).
void TestWavFile::survives_corruption() {
    // The samples come last and have an even length, so no pad byte follows them. Every shorter
    // copy therefore lacks something the reader needs, and each cut must give an error.
    WavLayout chunks = wav_layout(2, 16, QByteArray(12, 's'));
    chunks.before_data = riff_chunk("LIST", QByteArray(3, 'l'));
    const QByteArray valid = make_wav(chunks);
    for (qsizetype cut = 0; cut < valid.size(); ++cut) {
        quenvale::WavHeader header;
        const QString error = read_header(valid.first(cut), &header);
        QVERIFY2(!error.isEmpty(), qPrintable(QString::number(cut)));
    }
    for (qsizetype at = 0; at < valid.size(); ++at) {
        // The three masks change the lowest bit, the highest bit and all eight bits, which turns a
        // size byte slightly or wildly wrong.
        for (const char flip : {'\x01', '\x80', '\xFF'}) {
            QByteArray broken = valid;
            broken[at] = static_cast<char>(broken[at] ^ flip);
            quenvale::WavHeader header;
            // A changed byte may be harmless, for example in a sample, so success is allowed. The
            // header must then still describe samples that lie wholly inside the file, as callers
            // use it to find them.
            if (read_header(broken, &header).isEmpty())
                QVERIFY(header.data_offset + header.sample_bytes() <= broken.size());
        }
    }
}

QTEST_GUILESS_MAIN(TestWavFile)
#include "tst_wav_file.moc"
