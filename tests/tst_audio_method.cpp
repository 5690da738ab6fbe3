// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "formats/wav/wav_file.h"
#include "stego_engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using fixtures::make_wav;
using fixtures::riff_chunk;
using fixtures::wav_layout;
using fixtures::WavLayout;

class TestAudioMethod final : public QObject {
    Q_OBJECT

private slots:
    void round_trip_data();
    void round_trip();
    void stereo_takes_bits_alternately();
    void extreme_16_bit_samples_data();
    void extreme_16_bit_samples();
    void refusals_write_nothing_data();
    void refusals_write_nothing();
    void output_extension_data();
    void output_extension();
    void capacity_limit();
    void steg_over_its_own_carrier();
    void extraction_without_message_data();
    void extraction_without_message();
    void progress_data();
    void progress();

private:
    QString write_carrier(const QString& name, const QByteArray& bytes);
    QTemporaryDir _dir;
};

namespace {

// Samples with varied low bits, so kept and changed bits both show.
QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

// The message's frame as the bits hidden in the first samples.
std::vector<std::uint8_t> frame_bits(const QString& message) {
    return StegoEngine::_text_to_bits(message + StegoEngine::DELIMITER);
}

} // namespace

QString TestAudioMethod::write_carrier(const QString& name, const QByteArray& bytes) {
    const QString path = _dir.filePath(name);
    fixtures::write_file(path, bytes);
    return path;
}

void TestAudioMethod::round_trip_data() {
    QTest::addColumn<QByteArray>("carrier");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("width");

    QTest::newRow("8-bit mono") << make_wav(wav_layout(1, 8, noise(400))) << QStringLiteral("eight") << 1;
    QTest::newRow("8-bit stereo") << make_wav(wav_layout(2, 8, noise(400))) << QStringLiteral("two ears") << 1;
    QTest::newRow("16-bit mono") << make_wav(wav_layout(1, 16, noise(800))) << QStringLiteral("sixteen") << 2;
    QTest::newRow("16-bit stereo, non-ASCII")
        << make_wav(wav_layout(2, 16, noise(1600))) << QStringLiteral("Grüße 🎵") << 2;
    QTest::newRow("empty message") << make_wav(wav_layout(1, 16, noise(200))) << QString() << 2;
    WavLayout extensible = wav_layout(2, 16, noise(800));
    extensible.extensible = true;
    QTest::newRow("extensible") << make_wav(extensible) << QStringLiteral("wide") << 2;
    WavLayout chunks = wav_layout(1, 8, noise(401)); // odd data size: a pad byte follows
    chunks.before_fmt = riff_chunk("JUNK", QByteArray(28, '\0'));
    chunks.before_data = riff_chunk("LIST", QByteArray(7, 'l'));
    chunks.after_data = riff_chunk("id3 ", QByteArray(9, 'i'));
    QTest::newRow("extra chunks") << make_wav(chunks) << QStringLiteral("chunky") << 1;
    QTest::newRow("message holding the marker")
        << make_wav(wav_layout(1, 8, noise(800))) << QStringLiteral("cut<<STEG_END>>here") << 1;
    // Samples pass through a mebibyte buffer: a message longer than one buffer, and a last frame
    // cut short, which is dropped.
    QTest::newRow("message beyond one buffer")
        << make_wav(wav_layout(1, 16, noise(1'200'000))) << QString(70'000, u'w') << 2;
    QTest::newRow("partial last frame") << make_wav(wav_layout(2, 16, noise(1602))) << QStringLiteral("cut") << 2;
}

// The steg file is a plain 44-byte PCM file whose samples differ from the carrier's only in bit 0.
void TestAudioMethod::round_trip() {
    QFETCH(QByteArray, carrier);
    QFETCH(QString, message);
    QFETCH(int, width);
    const QString carrier_path = write_carrier(QStringLiteral("carrier.wav"), carrier);
    const QString out = _dir.filePath(QStringLiteral("steg.wav"));

    const StegoResult encoded = StegoEngine::encode(carrier_path, message, out);
    QVERIFY2(encoded.ok, qPrintable(encoded.text));
    QCOMPARE(encoded.text, out);

    quenvale::WavFile original;
    QCOMPARE(quenvale::read_wav_file(carrier_path, &original).error(), QString());
    quenvale::WavFile steg;
    QCOMPARE(quenvale::read_wav_file(out, &steg).error(), QString());
    QCOMPARE(steg.header.data_offset, qint64(44));
    QCOMPARE(steg.bytes.size(), 44 + original.header.sample_bytes());
    QCOMPARE(steg.header.channels, original.header.channels);
    QCOMPARE(steg.header.sample_width, width);
    QCOMPARE(steg.header.frame_rate, original.header.frame_rate);
    const QByteArray before(original.samples(), original.header.sample_bytes());
    const QByteArray after(steg.samples(), steg.header.sample_bytes());
    const std::vector<std::uint8_t> bits = frame_bits(message);
    for (qsizetype i = 0; i < before.size(); ++i) {
        const qsizetype sample = i / width;
        const bool low_byte = i % width == 0;
        const char expected = low_byte && sample < qsizetype(bits.size())
                                  ? static_cast<char>((before[i] & ~1) | bits[size_t(sample)])
                                  : before[i];
        QCOMPARE(after[i], expected);
    }

    const StegoResult decoded = StegoEngine::decode(out);
    QVERIFY(decoded.ok);
    QCOMPARE(decoded.text, message.left(message.indexOf(StegoEngine::DELIMITER)));
}

void TestAudioMethod::stereo_takes_bits_alternately() {
    // "A" = 01000001 then the marker: left samples take bits 0, 2, 4, ..., right ones 1, 3, 5, ...
    const QString carrier =
        write_carrier(QStringLiteral("zero.wav"), make_wav(wav_layout(2, 16, QByteArray(4 * 200, '\0'))));
    const QString out = _dir.filePath(QStringLiteral("alternate.wav"));
    QVERIFY(StegoEngine::encode_audio(carrier, QStringLiteral("A"), out).ok);
    quenvale::WavFile steg;
    QCOMPARE(quenvale::read_wav_file(out, &steg).error(), QString());
    const auto* frames = reinterpret_cast<const qint16*>(steg.samples());
    const qint16 expected[8] = {0, 1, 0, 0, 0, 0, 0, 1};
    for (int frame = 0; frame < 4; ++frame) {
        QCOMPARE(qFromLittleEndian(frames[2 * frame]), expected[2 * frame]);
        QCOMPARE(qFromLittleEndian(frames[2 * frame + 1]), expected[2 * frame + 1]);
    }
}

void TestAudioMethod::extreme_16_bit_samples_data() {
    QTest::addColumn<qint16>("sample");
    QTest::addColumn<int>("bit");
    QTest::addColumn<qint16>("expected");
    QTest::newRow("most negative, bit 0") << qint16(-32768) << 0 << qint16(-32768);
    QTest::newRow("most negative, bit 1") << qint16(-32768) << 1 << qint16(-32767);
    QTest::newRow("most positive, bit 1") << qint16(32767) << 1 << qint16(32767);
    QTest::newRow("most positive, bit 0") << qint16(32767) << 0 << qint16(32766);
    QTest::newRow("minus one, bit 0") << qint16(-1) << 0 << qint16(-2);
}

void TestAudioMethod::extreme_16_bit_samples() {
    QFETCH(qint16, sample);
    QFETCH(int, bit);
    QFETCH(qint16, expected);
    // Sample 1 takes the second bit of "A" (1), sample 7 the eighth (1), sample 0 the first (0).
    const int at = bit ? 1 : 0;
    QList<qint16> values(120, 0);
    values[at] = sample;
    const QString carrier =
        write_carrier(QStringLiteral("extreme.wav"), make_wav(wav_layout(1, 16, fixtures::samples16(values))));
    const QString out = _dir.filePath(QStringLiteral("extreme_steg.wav"));
    QVERIFY(StegoEngine::encode_audio(carrier, QStringLiteral("A"), out).ok);
    quenvale::WavFile steg;
    QCOMPARE(quenvale::read_wav_file(out, &steg).error(), QString());
    QCOMPARE(qFromLittleEndian<qint16>(steg.samples() + 2 * at), expected);
}

void TestAudioMethod::refusals_write_nothing_data() {
    QTest::addColumn<QByteArray>("carrier");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("encode_error");
    QTest::addColumn<QString>("decode_error");

    const QString unsupported = QStringLiteral("Unsupported WAV sample width (only 8/16-bit supported)");
    const QString unsupported_short = QStringLiteral("Unsupported WAV sample width");
    QTest::newRow("24-bit") << make_wav(wav_layout(1, 24, noise(3000))) << "hi" << unsupported << unsupported_short;
    QTest::newRow("32-bit PCM") << make_wav(wav_layout(2, 32, noise(4000))) << "hi" << unsupported << unsupported_short;
    WavLayout float_wav = wav_layout(1, 32, noise(4000));
    float_wav.tag = 3;
    QTest::newRow("float") << make_wav(float_wav) << "hi"
                           << "unknown WAV format tag 3"
                           << "unknown WAV format tag 3";
    QTest::newRow("100 samples, one byte") << make_wav(wav_layout(1, 8, noise(100))) << "x"
                                           << "Message too large for audio (104 bits needed, 100 available)"
                                           << "No hidden message found in audio.";
    QTest::newRow("stereo counts samples, not frames") << make_wav(wav_layout(2, 16, noise(4 * 50))) << "x"
                                                       << "Message too large for audio (104 bits needed, 100 available)"
                                                       << "No hidden message found in audio.";
    QTest::newRow("not RIFF") << QByteArray("plain text, not a WAV file") << "hi"
                              << "Not a WAV file: it does not start with a RIFF WAVE header."
                              << "Not a WAV file: it does not start with a RIFF WAVE header.";
}

// Refused carriers and messages fail with the exact text and leave the output path as it was.
void TestAudioMethod::refusals_write_nothing() {
    QFETCH(QByteArray, carrier);
    QFETCH(QString, message);
    QFETCH(QString, encode_error);
    QFETCH(QString, decode_error);
    const QString carrier_path = write_carrier(QStringLiteral("refused.wav"), carrier);
    const QString out = _dir.filePath(QStringLiteral("existing.wav"));
    fixtures::write_file(out, "keep me");
    QList<int> reports;
    const StegoResult encoded =
        StegoEngine::encode_audio(carrier_path, message, out, [&](int percent) { reports << percent; });
    QCOMPARE(encoded.ok, false);
    QCOMPARE(encoded.text, encode_error);
    QCOMPARE(reports, QList<int>());
    QCOMPARE(fixtures::read_file(out), QByteArray("keep me"));

    const StegoResult decoded = StegoEngine::decode_audio(carrier_path);
    QCOMPARE(decoded.ok, false);
    QCOMPARE(decoded.text, decode_error);
}

void TestAudioMethod::output_extension_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("written");
    QTest::newRow("mp3 becomes wav") << "out.mp3"
                                     << "out.wav";
    QTest::newRow("upper-case WAV stays") << "out.WAV"
                                          << "out.WAV";
    QTest::newRow("none gets one") << "out"
                                   << "out.wav";
    QTest::newRow("wave is not wav") << "out.wave"
                                     << "out.wav";
}

void TestAudioMethod::output_extension() {
    QFETCH(QString, requested);
    QFETCH(QString, written);
    const QString carrier = write_carrier(QStringLiteral("ext.wav"), make_wav(wav_layout(1, 8, noise(400))));
    // An earlier row's output under the written name would be refused, not replaced.
    QFile::remove(_dir.filePath(written));
    const StegoResult result = StegoEngine::encode_audio(carrier, QStringLiteral("x"), _dir.filePath(requested));
    QVERIFY2(result.ok, qPrintable(result.text));
    QCOMPARE(result.text, _dir.filePath(written));
    QVERIFY(QFile::exists(result.text));
    if (written != requested)
        QVERIFY(!QFile::exists(_dir.filePath(requested)));
}

// A message of n bytes needs exactly 8 × (n + 12) samples.
void TestAudioMethod::capacity_limit() {
    const QString exact = write_carrier(QStringLiteral("exact.wav"), make_wav(wav_layout(1, 8, noise(8 * 15))));
    const QString out = _dir.filePath(QStringLiteral("exact_steg.wav"));
    const StegoResult fits = StegoEngine::encode_audio(exact, QStringLiteral("abc"), out);
    QVERIFY2(fits.ok, qPrintable(fits.text));
    QCOMPARE(StegoEngine::decode_audio(out).text, QStringLiteral("abc"));
    const StegoResult refused = StegoEngine::encode_audio(exact, QStringLiteral("abcd"), out);
    QCOMPARE(refused.text, QStringLiteral("Message too large for audio (128 bits needed, 120 available)"));
}

// The carrier is read whole before the steg file replaces it.
void TestAudioMethod::steg_over_its_own_carrier() {
    const QString carrier = write_carrier(QStringLiteral("self.wav"), make_wav(wav_layout(2, 16, noise(4000))));
    const StegoResult encoded = StegoEngine::encode_audio(carrier, QStringLiteral("in place"), carrier);
    QVERIFY2(encoded.ok, qPrintable(encoded.text));
    QCOMPARE(StegoEngine::decode_audio(carrier).text, QStringLiteral("in place"));
}

void TestAudioMethod::extraction_without_message_data() {
    QTest::addColumn<QByteArray>("carrier");
    QTest::newRow("silence") << make_wav(wav_layout(1, 16, QByteArray(2000, '\0')));
    QTest::newRow("noise") << make_wav(wav_layout(2, 8, noise(3000)));
    QTest::newRow("no samples") << make_wav(wav_layout(1, 16, {}));
}

void TestAudioMethod::extraction_without_message() {
    QFETCH(QByteArray, carrier);
    const StegoResult result = StegoEngine::decode_audio(write_carrier(QStringLiteral("plain.wav"), carrier));
    QCOMPARE(result.ok, false);
    QCOMPARE(result.text, QStringLiteral("No hidden message found in audio."));
}

void TestAudioMethod::progress_data() {
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("encode_reports");
    QTest::addColumn<QList<int>>("decode_reports");
    // 12,000 samples. Hiding reports relative to the bits it needs, extraction to the samples;
    // extraction of a short message stops at sample 200, before the report at 5000.
    QTest::newRow("short message") << true << QStringLiteral("hi") << QList<int>{0, 100} << QList<int>{0, 100};
    // 600 bytes end at sample 4895: found by the test at 4900, before the report at 5000.
    QTest::newRow("found at 4900") << true << QString(600, u'm') << QList<int>{0, 100} << QList<int>{0, 100};
    // 613 bytes end at sample 4999: the report at 5000 comes before the test that finds them.
    QTest::newRow("found at 5000") << true << QString(613, u'm') << QList<int>{0, 100} << QList<int>{0, 37, 100};
    // 700 bytes: 5,696 bits, so hiding reports 90 × 5000 / 5696 = 79; found at 5700.
    QTest::newRow("long message") << true << QString(700, u'm') << QList<int>{0, 79, 100} << QList<int>{0, 37, 100};
    QTest::newRow("no message") << false << QString() << QList<int>() << QList<int>{0, 37, 75};
}

void TestAudioMethod::progress() {
    QFETCH(bool, hidden);
    QFETCH(QString, message);
    QFETCH(QList<int>, encode_reports);
    QFETCH(QList<int>, decode_reports);
    const QString carrier = write_carrier(QStringLiteral("progress.wav"), make_wav(wav_layout(2, 16, noise(4 * 6000))));
    QString steg = carrier;
    if (hidden) {
        steg = _dir.filePath(QStringLiteral("progress_steg.wav"));
        QList<int> reports;
        QVERIFY(StegoEngine::encode_audio(carrier, message, steg, [&](int p) { reports << p; }).ok);
        QCOMPARE(reports, encode_reports);
    }
    QList<int> reports;
    const StegoResult decoded = StegoEngine::decode_audio(steg, [&](int p) { reports << p; });
    QCOMPARE(decoded.ok, hidden);
    QCOMPARE(reports, decode_reports);
}

QTEST_GUILESS_MAIN(TestAudioMethod)
#include "tst_audio_method.moc"
