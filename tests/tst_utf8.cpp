// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/utf8.h"

#include <QTest>

// Pins how broken UTF-8 is read and that a message which cannot be written as UTF-8 is refused.
// Each row gives bytes, the text expected from them and whether they are valid, and three
// functions are checked against it, so they cannot drift apart. Broken input is never an error
// when decoding: it yields U+FFFD in place of the bad bytes.
class TestUtf8 final : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void message_with_lone_surrogate_is_refused();
};

void TestUtf8::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    const QString r(QChar(0xFFFD));
    QTest::newRow("ascii") << QByteArray("abc") << QStringLiteral("abc") << true;
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9") << QStringLiteral("\u00E9") << true;
    QTest::newRow("four-byte emoji") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600") << true;
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx") << true;
    // Validity cannot be judged by looking for U+FFFD in the result, because the input may
    // properly contain it.
    QTest::newRow("replacement char itself") << QByteArray("\xEF\xBF\xBD") << r << true;
    // The length is given because the constructor would otherwise stop at the zero byte.
    QTest::newRow("nul passes") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3) << true;
    QTest::newRow("truncated 2-byte") << QByteArray("\xC3") << r << false;
    // A sequence that starts well and breaks off gives one replacement for the whole piece, not
    // one for each byte.
    QTest::newRow("truncated 3-byte") << QByteArray("\xE2\x82") << r << false;
    QTest::newRow("truncated 4-byte") << QByteArray("\xF0\x9F\x98") << r << false;
    QTest::newRow("truncated then ascii") << QByteArray("\xF0\x9F\x98z") << r + u'z' << false;
    QTest::newRow("lone continuations") << QByteArray("\x80\xBF") << r + r << false;
    QTest::newRow("overlong 2-byte") << QByteArray("\xC0\xAF") << r + r << false;
    // After E0 the next byte must be A0 to BF, so 80 does not belong to it and each of the three
    // bytes is replaced separately.
    QTest::newRow("overlong 3-byte") << QByteArray("\xE0\x80\xAF") << r + r + r << false;
    QTest::newRow("overlong 4-byte") << QByteArray("\xF0\x80\x80\xAF") << r + r + r + r << false;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << r + r + r << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << r + r + r + r << false;
    QTest::newRow("F5 lead") << QByteArray("\xF5\x80") << r + r << false;
    QTest::newRow("FF") << QByteArray("\xFF") << r << false;
    // The second E2 starts afresh, so the joiner E2 80 8D behind a stray lead is still read as a
    // joiner.
    QTest::newRow("lead before lead") << QByteArray("\xE2\xE2\x80\x8D") << r + QChar(0x200D) << false;
    QTest::newRow("marker survives") << QByteArray("\xC3<<") << r + QStringLiteral("<<") << false;
}

void TestUtf8::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(quenvale::decode_utf8(bytes), text);
    // Sanitizing must equal decoding and encoding again, which leaves valid bytes unchanged.
    QCOMPARE(quenvale::sanitize_utf8(bytes), text.toUtf8());
    QCOMPARE(quenvale::is_valid_utf8(bytes), valid);
}

void TestUtf8::message_with_lone_surrogate_is_refused() {
    QByteArray bytes;
    QVERIFY(!quenvale::encode_message_utf8(QString(QChar(0xD800)), &bytes).ok());
    QVERIFY(!quenvale::encode_message_utf8(QStringLiteral("a") + QChar(0xDC00) + u'b', &bytes).ok());
    // A proper pair passes, and the same array must now hold just this message, with nothing left
    // from the refused calls.
    QVERIFY(quenvale::encode_message_utf8(QStringLiteral("h\U0001F600"), &bytes).ok());
    QCOMPARE(bytes, QByteArray("h\xF0\x9F\x98\x80"));
}

QTEST_GUILESS_MAIN(TestUtf8)
#include "tst_utf8.moc"
