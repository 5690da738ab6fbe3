// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/delimiter_scanner.h"
#include "frame/message_walk.h"
#include "frame/utf8.h"
#include "stego_engine.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <optional>

using Bits = std::vector<std::uint8_t>;

class TestFrame final : public QObject {
    Q_OBJECT

private slots:
    void text_to_bits_data();
    void text_to_bits();
    void bits_to_text_data();
    void bits_to_text();
    void scanner_agrees_with_literal_test_data();
    void scanner_agrees_with_literal_test();
    void scanner_finds_marker_across_checks();
    void held_window_gives_same_message_data();
    void held_window_gives_same_message();
    void flat_rows_give_the_same_message_data();
    void flat_rows_give_the_same_message();
    void scanner_memory_is_bounded();
};

void TestFrame::text_to_bits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bit_count");
    QTest::addColumn<QString>("first_byte_bits");
    QTest::newRow("A") << "A" << 8 << "01000001";
    QTest::newRow("e acute") << QStringLiteral("\u00E9") << 16 << "11000011";
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << 32 << "11110000";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("empty frame") << StegoEngine::DELIMITER << 96 << "00111100";
}

void TestFrame::text_to_bits() {
    QFETCH(QString, text);
    QFETCH(int, bit_count);
    QFETCH(QString, first_byte_bits);
    const Bits bits = StegoEngine::_text_to_bits(text);
    QCOMPARE(int(bits.size()), bit_count);
    QString first;
    for (std::size_t i = 0; i < std::min<std::size_t>(8, bits.size()); ++i)
        first += QChar(u'0' + bits[i]);
    QCOMPARE(first, first_byte_bits);
    QCOMPARE(StegoEngine::_bits_to_text(bits), text);
}

void TestFrame::bits_to_text_data() {
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("short") << "0100000"
                           << "";
    QTest::newRow("leftover ignored") << "010000011010101"
                                      << "A";
    QTest::newRow("malformed byte") << "11111111" << QStringLiteral("\uFFFD");
}

void TestFrame::bits_to_text() {
    QFETCH(QString, bits);
    QFETCH(QString, text);
    Bits list;
    for (const QChar c : bits)
        list.push_back(c == u'1');
    QCOMPARE(StegoEngine::_bits_to_text(list), text);
}

void TestFrame::scanner_agrees_with_literal_test_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("noise_bits_before");
    QTest::newRow("plain") << "secret" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("marker inside") << "cut<<STEG_END>>here" << 0;
    QTest::newRow("non-ascii") << QStringLiteral("h\u00E9\U0001F600") << 0;
    QTest::newRow("misaligned noise") << "x" << 5;
    QTest::newRow("aligned noise") << "long message" << 4000;
}

// The incremental scanner must return what decoding everything and searching the text would.
void TestFrame::scanner_agrees_with_literal_test() {
    QFETCH(QString, message);
    QFETCH(int, noise_bits_before);
    QRandomGenerator random(42);
    Bits bits;
    for (int i = 0; i < noise_bits_before; ++i)
        bits.push_back(random.bounded(2));
    const Bits frame = StegoEngine::_text_to_bits(message + StegoEngine::DELIMITER);
    bits.insert(bits.end(), frame.begin(), frame.end());
    for (int i = 0; i < 50; ++i)
        bits.push_back(random.bounded(2));

    const QString literal = StegoEngine::_bits_to_text(bits);
    const qsizetype at = literal.indexOf(StegoEngine::DELIMITER);
    quenvale::DelimiterScanner scanner;
    QString found;
    bool present = false;
    for (std::size_t i = 0; i < bits.size() && !present; ++i) {
        scanner.push_bit(bits[i]);
        if (i % 37 == 0)
            present = scanner.check(&found);
    }
    if (!present)
        present = scanner.check(&found);
    QCOMPARE(present, at >= 0);
    if (at >= 0)
        QCOMPARE(found, literal.left(at));
    if (noise_bits_before == 0)
        QCOMPARE(found, message.left(message.indexOf(StegoEngine::DELIMITER)));
}

void TestFrame::scanner_finds_marker_across_checks() {
    // A check that sees only half of the marker must still find it on the next one.
    const Bits frame = StegoEngine::_text_to_bits(QStringLiteral("abc") + StegoEngine::DELIMITER);
    quenvale::DelimiterScanner scanner;
    QString found;
    const std::size_t half = frame.size() - 48;
    for (std::size_t i = 0; i < half; ++i)
        scanner.push_bit(frame[i]);
    QVERIFY(!scanner.check(&found));
    for (std::size_t i = half; i < frame.size(); ++i)
        scanner.push_bit(frame[i]);
    QVERIFY(scanner.check(&found));
    QCOMPARE(found, QStringLiteral("abc"));
}

namespace {

// The bits of bytes, most significant first.
Bits bits_of(const QByteArray& bytes) {
    Bits bits;
    for (const char c : bytes)
        for (int shift = 7; shift >= 0; --shift)
            bits.push_back((static_cast<unsigned char>(c) >> shift) & 1);
    return bits;
}

struct Walked {
    bool found = false;
    QString message;
    QList<int> reports;
};

// The extraction walk over a stream of units of unit_bits each, with a scanner that keeps held bytes;
// with flat_rows, a row whose units are all alike goes to walk_repeated_to, as a row of one colour does.
Walked walk_stream(const Bits& bits, int unit_bits, qsizetype held, bool flat_rows = false) {
    const qint64 units = (qint64(bits.size()) + unit_bits - 1) / unit_bits;
    Walked walked;
    const ProgressCallback progress = [&](int percent) { walked.reports << percent; };
    // Fed in pieces of 777 units, as rows or buffers would be.
    const auto walk_carrier = [&](quenvale::MessageWalk& walk) -> quenvale::Status {
        std::size_t next = 0;
        for (qint64 end = 0; end < units;) {
            const qint64 start = end;
            end = std::min(units, end + 777);
            const auto next_unit = [&] {
                unsigned unit = 0;
                for (int b = 0; b < unit_bits; ++b, ++next)
                    unit = (unit << 1) | (next < bits.size() ? bits[next] : 0u);
                return unit;
            };
            const std::size_t row_bits = std::size_t(end - start) * std::size_t(unit_bits);
            const bool flat =
                flat_rows && next + row_bits <= bits.size() &&
                std::equal(bits.begin() + std::ptrdiff_t(next + unit_bits),
                           bits.begin() + std::ptrdiff_t(next + row_bits), bits.begin() + std::ptrdiff_t(next));
            bool done = false;
            if (flat) {
                const unsigned value = next_unit();
                next += row_bits - std::size_t(unit_bits);
                done = walk.walk_repeated_to(end, unit_bits, value);
            } else {
                done = walk.walk_to(end, unit_bits, next_unit);
            }
            if (done)
                break;
        }
        return {};
    };
    std::optional<QString> message;
    const quenvale::Status status = quenvale::find_hidden_message(units, progress, walk_carrier, &message, held);
    walked.found = status.ok() && message.has_value();
    walked.message = message.value_or(status.error());
    return walked;
}

} // namespace

void TestFrame::held_window_gives_same_message_data() {
    QTest::addColumn<QByteArray>("before"); // the bytes before the marker, valid UTF-8 or not
    QTest::addColumn<int>("noise_bits");    // random bits after the marker (and before, when odd)
    QTest::addColumn<int>("unit_bits");
    QTest::addColumn<qsizetype>("held");
    QTest::addColumn<bool>("marker");
    QRandomGenerator random(7);
    // Every length around a small window, so that the marker straddles each place where the
    // scanner lets bytes go.
    for (const int unit_bits : {1, 3})
        for (int length = 0; length <= 160; ++length) {
            QByteArray before(length, Qt::Uninitialized);
            for (char& c : before)
                c = char('a' + random.bounded(26));
            QTest::addRow("%d bytes, %d-bit units, window of 64", length, unit_bits)
                << before << 40 << unit_bits << qsizetype(64) << true;
        }
    const QByteArray invalid = QByteArray::fromHex("ff c3 28 e2 82 f0 9f 98 80 ed a0 80 c0 af") + QByteArray(200, 'x');
    QTest::newRow("invalid UTF-8 past the window") << invalid << 40 << 3 << qsizetype(64) << true;
    QTest::newRow("a cut sequence at the marker")
        << QByteArray(100, 'y') + "\xE2\x82" << 40 << 1 << qsizetype(64) << true;
    QTest::newRow("two markers past the window")
        << QByteArray(150, 'z') + StegoEngine::DELIMITER.toLatin1() + "more" << 40 << 3 << qsizetype(64) << true;
    QTest::newRow("no marker, small window") << QByteArray(500, 'n') << 40 << 3 << qsizetype(64) << false;
    QByteArray large(6 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 131 % 251);
    QTest::newRow("6 MB, the real window") << large << 40 << 3 << quenvale::DelimiterScanner::HELD_BYTES << true;
    QTest::newRow("6 MB, the real window, 1-bit units")
        << large << 40 << 1 << quenvale::DelimiterScanner::HELD_BYTES << true;
}

// A message that ends beyond the bytes a scanner keeps is read again from the start: the walk
// returns exactly what a scanner that kept every byte returns, with the same progress reports,
// and what the literal recovery test over all bits finds.
void TestFrame::held_window_gives_same_message() {
    QFETCH(QByteArray, before);
    QFETCH(int, noise_bits);
    QFETCH(int, unit_bits);
    QFETCH(qsizetype, held);
    QFETCH(bool, marker);
    QRandomGenerator random(11);
    Bits bits = bits_of(marker ? before + StegoEngine::DELIMITER.toLatin1() : before);
    for (int i = 0; i < noise_bits; ++i)
        bits.push_back(random.bounded(2));

    const Walked windowed = walk_stream(bits, unit_bits, held);
    const Walked kept = walk_stream(bits, unit_bits, std::numeric_limits<qsizetype>::max() / 2);
    QCOMPARE(windowed.found, marker);
    QCOMPARE(kept.found, marker);
    QCOMPARE(windowed.message, kept.message);
    QCOMPARE(windowed.reports, kept.reports);
    if (!marker)
        return;
    const qsizetype cut = before.indexOf(StegoEngine::DELIMITER.toLatin1());
    QCOMPARE(windowed.message, quenvale::decode_utf8(cut < 0 ? before : before.first(cut)));
    if (before.size() < 100'000) {
        const QString literal = StegoEngine::_bits_to_text(bits);
        QCOMPARE(windowed.message, literal.left(literal.indexOf(StegoEngine::DELIMITER)));
    }
}

void TestFrame::flat_rows_give_the_same_message_data() {
    QTest::addColumn<QByteArray>("before"); // the bytes before the marker
    QTest::addColumn<int>("unit_bits");
    QTest::addColumn<bool>("marker");
    // Bytes of one 3-bit unit repeated: 101 gives 10110110 11011011 01101101 again and again.
    const QByteArray repeated_101 = QByteArray::fromHex("b6db6d").repeated(4000);
    QTest::newRow("a run of one unit, then the marker") << repeated_101 << 3 << true;
    QTest::newRow("a run, a change, a run, then the marker")
        << repeated_101 + "change" + QByteArray::fromHex("db6db6").repeated(3000) << 3 << true;
    QTest::newRow("a run and no marker") << repeated_101 << 3 << false;
    QTest::newRow("1-bit units of one value, then the marker") << QByteArray(9000, '\xff') << 1 << true;
    QTest::newRow("1-bit units of zero and no marker") << QByteArray(9000, '\0') << 1 << false;
    QTest::newRow("a run inside the window") << QByteArray::fromHex("b6db6d").repeated(10) << 3 << true;
}

// A row of one colour walked in one piece, its middle passed over where the scanner lets bytes go,
// finds what walking it unit by unit finds, with the same progress.
void TestFrame::flat_rows_give_the_same_message() {
    QFETCH(QByteArray, before);
    QFETCH(int, unit_bits);
    QFETCH(bool, marker);
    Bits bits = bits_of(marker ? before + StegoEngine::DELIMITER.toLatin1() : before);
    for (const qsizetype held : {qsizetype(64), quenvale::DelimiterScanner::HELD_BYTES}) {
        const Walked flat = walk_stream(bits, unit_bits, held, true);
        const Walked unit_by_unit = walk_stream(bits, unit_bits, held);
        QCOMPARE(flat.found, marker);
        QCOMPARE(flat.message, unit_by_unit.message);
        QCOMPARE(flat.reports, unit_by_unit.reports);
    }
}

// A stream without a marker costs the scanner no more than the bytes it keeps, however long.
void TestFrame::scanner_memory_is_bounded() {
    quenvale::DelimiterScanner scanner;
    quint32 noise = 1;
    QString found;
    for (int piece = 0; piece < 64; ++piece) {
        scanner.push_units(qint64(1) << 20, 8, [&] {
            noise = noise * 1103515245u + 12345u;
            return (noise >> 16) & 0x7Fu; // ASCII without the marker's order
        });
        QVERIFY(!scanner.check(&found) || !found.contains(StegoEngine::DELIMITER));
    }
    QCOMPARE(scanner.size(), qint64(64) << 20);
    QVERIFY2(scanner.memory() <= quenvale::DelimiterScanner::HELD_BYTES + 1024,
             qPrintable(QString::number(scanner.memory())));
}

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
