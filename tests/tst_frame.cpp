// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/delimiter_scanner.h"
#include "stego_engine.h"

#include <QRandomGenerator>
#include <QTest>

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

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
