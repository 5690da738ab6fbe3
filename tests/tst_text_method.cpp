// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "stego_engine.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The hidden run that a message becomes, as UTF-8 bytes.
QByteArray run_for(const QString& message) {
    QByteArray run;
    // The end marker joins the message before the conversion, so its bits are part of the run. A 1
    // becomes U+200D and a 0 becomes U+200C, three bytes each: the bits 1, 0 give E2 80 8D E2 80
    // 8C.
    for (const std::uint8_t bit : StegoEngine::_text_to_bits(message + StegoEngine::DELIMITER))
        run += bit ? "\xE2\x80\x8D" : "\xE2\x80\x8C";
    return run;
}

} // namespace

// Tests hiding a message in a text carrier as a run of zero-width characters, and reading it back.
// Each test writes its carrier into a temporary folder, calls StegoEngine and compares what comes
// out: the bytes written, the decoded text, the progress reports or the folder's contents. A
// function ending in _data supplies rows, and its partner runs once for each row.
class TestTextMethod final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void layout_data();
    void layout();
    void round_trip_data();
    void round_trip();
    void newest_message_wins();
    void run_across_read_buffers_data();
    void run_across_read_buffers();
    void nothing_hidden_data();
    void nothing_hidden();
    void failures_leave_files_alone_data();
    void failures_leave_files_alone();
    void output_over_carrier();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QString path(const QString& name) const { return _dir->filePath(name); }
};

// Qt Test calls this before each test function and again for each data row, so files from one row
// never reach the next. The folder listings compared below depend on that.
void TestTextMethod::init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

// The rows pin where the run goes: straight after the first character, however many bytes that
// has, or in front of it when it is itself a joiner. A blank carrier gives way to a stock
// sentence.
void TestTextMethod::layout_data() {
    QTest::addColumn<QByteArray>("carrier");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("expected"); // '#' marks where the run goes
    const QByteArray lf("\n");
    const QByteArray crlf("\r\n");
    const QByteArray fox("T#he quick brown fox jumps over the lazy dog.");
    QTest::newRow("hello") << QByteArray("Hello") << lf << QByteArray("H#ello");
    QTest::newRow("empty") << QByteArray() << lf << fox;
    // The last five bytes are a no-break space (U+00A0) and an ideographic space (U+3000), so
    // blank means more than ASCII white space.
    QTest::newRow("white space only") << QByteArray(" \t\r\n\xC2\xA0\xE3\x80\x80") << lf << fox;
    QTest::newRow("zero-width space is not blank") << QByteArray("\xE2\x80\x8B") << lf << QByteArray("\xE2\x80\x8B#");
    // The mark counts as the first character, so it stays at the very start of the file and the
    // run comes between it and the h.
    QTest::newRow("byte-order mark first") << QByteArray("\xEF\xBB\xBFhi") << lf << QByteArray("\xEF\xBB\xBF#hi");
    QTest::newRow("emoji first") << QByteArray("\xF0\x9F\x98\x80x") << lf << QByteArray("\xF0\x9F\x98\x80#x");
    // A joiner ahead of the run would read as one more hidden bit and shift those of the message.
    // With the run first, the end marker stops the reading before the joiner is reached.
    QTest::newRow("joiner first goes after run") << QByteArray("\xE2\x80\x8Dx") << lf << QByteArray("#\xE2\x80\x8Dx");
    QTest::newRow("non-joiner first goes after run")
        << QByteArray("\xE2\x80\x8Cx") << lf << QByteArray("#\xE2\x80\x8Cx");
    QTest::newRow("crlf and cr read as lf") << QByteArray("a\r\nb\rc\n") << lf << QByteArray("a#\nb\nc\n");
    QTest::newRow("lf written as crlf") << QByteArray("a\nb\r\nc") << crlf << QByteArray("a#\r\nb\r\nc");
    // The line break is unified before the first character is picked, so the run follows the whole
    // break and cannot split the pair.
    QTest::newRow("crlf first character") << QByteArray("\r\nx") << lf << QByteArray("\n#x");
    // 0xFF never occurs in UTF-8 and 0xC3 lacks its second byte, so each becomes U+FFFD (EF BF
    // BD). The first replacement then counts as the first character, and the z is not swallowed.
    QTest::newRow("invalid utf-8 replaced")
        << QByteArray("\xFF\xC3z") << lf << QByteArray("\xEF\xBF\xBD#\xEF\xBF\xBDz");
}

void TestTextMethod::layout() {
    QFETCH(QByteArray, carrier);
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, expected);
    const QString message = QStringLiteral("A");
    fixtures::write_file(path(QStringLiteral("in.txt")), carrier);
    QList<int> reports;
    // The separator is an argument here, so the expected bytes do not depend on the platform's own
    // line ending.
    const StegoResult result = StegoEngine::_encode_text_with(
        path(QStringLiteral("in.txt")), message, path(QStringLiteral("out.txt")),
        [&](int percent) { reports << percent; }, separator);
    QVERIFY2(result.ok, qPrintable(result.text));
    QCOMPARE(result.text, path(QStringLiteral("out.txt")));
    QCOMPARE(reports, QList<int>{100});
    // The run holds no '#', so only the placeholder is replaced: H#ello becomes H, the run, then
    // ello.
    QCOMPARE(fixtures::read_file(path(QStringLiteral("out.txt"))), QByteArray(expected).replace('#', run_for(message)));

    const StegoResult decoded = StegoEngine::decode_text(path(QStringLiteral("out.txt")));
    QVERIFY2(decoded.ok, qPrintable(decoded.text));
    QCOMPARE(decoded.text, message);
}

void TestTextMethod::round_trip_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("extracted");
    QTest::newRow("short") << "A"
                           << "A";
    // An empty message still leaves the marker's bits in the file, so decoding succeeds with an
    // empty text instead of reporting that nothing was found.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("spaces kept") << "   "
                                 << "   ";
    // The message keeps its CRLF, unlike the carrier, whose line breaks are rewritten.
    QTest::newRow("line breaks kept") << "a\r\nb\n"
                                      << "a\r\nb\n";
    QTest::newRow("non-ascii") << QStringLiteral("caf\u00E9 \U0001F600") << QStringLiteral("caf\u00E9 \U0001F600");
    QTest::newRow("marker cuts") << "before<<STEG_END>>after"
                                 << "before";
}

void TestTextMethod::round_trip() {
    QFETCH(QString, message);
    QFETCH(QString, extracted);
    // Joiners already in the carrier after its first character follow the run and do no harm.
    fixtures::write_file(path(QStringLiteral("in.md")), "a\xE2\x80\x8D\xE2\x80\x8C tail");
    // Goes through encode() and decode() instead of the text functions, so it also shows that a
    // .md file reaches the text method.
    const StegoResult result =
        StegoEngine::encode(path(QStringLiteral("in.md")), message, path(QStringLiteral("out.md")));
    QVERIFY2(result.ok, qPrintable(result.text));
    QList<int> reports;
    const StegoResult decoded =
        StegoEngine::decode(path(QStringLiteral("out.md")), [&](int percent) { reports << percent; });
    QVERIFY2(decoded.ok, qPrintable(decoded.text));
    QCOMPARE(decoded.text, extracted);
    QCOMPARE(reports, QList<int>{100});
}

void TestTextMethod::run_across_read_buffers_data() {
    QTest::addColumn<QByteArray>("first");
    // The file is read a mebibyte at a time; the first character's width moves the buffer's
    // end to each place inside a hidden character.
    QTest::newRow("one-byte first character") << QByteArray("a");
    // A mebibyte, 1,048,576 bytes, leaves 1 when divided by 3. A run starting at byte 1 thus has
    // the buffer end between two hidden characters, one starting at byte 2 has it end two bytes
    // into a character, and one starting at byte 3 one byte in.
    QTest::newRow("two-byte first character") << QByteArray("\xC3\xA9");
    QTest::newRow("three-byte first character") << QByteArray("\xE2\x82\xAC");
}

void TestTextMethod::run_across_read_buffers() {
    QFETCH(QByteArray, first);
    fixtures::write_file(path(QStringLiteral("in.txt")), first + " carrier");
    // Long enough to pass the first buffer: at eight bits a letter and three bytes a bit, 50,000
    // letters take 1,200,000 bytes.
    const QString message(50'000, u'm');
    const StegoResult result =
        StegoEngine::encode(path(QStringLiteral("in.txt")), message, path(QStringLiteral("out.txt")));
    QVERIFY2(result.ok, qPrintable(result.text));
    const StegoResult decoded = StegoEngine::decode(path(QStringLiteral("out.txt")));
    QVERIFY2(decoded.ok, qPrintable(decoded.text));
    QCOMPARE(decoded.text, message);
}

void TestTextMethod::newest_message_wins() {
    fixtures::write_file(path(QStringLiteral("a.txt")), "carrier");
    QVERIFY(
        StegoEngine::encode_text(path(QStringLiteral("a.txt")), QStringLiteral("old"), path(QStringLiteral("b.txt")))
            .ok);
    // The second run goes in after the first character, ahead of the old one. Decoding stops at
    // the first end marker, so it returns "new" and never gets to "old".
    QVERIFY(
        StegoEngine::encode_text(path(QStringLiteral("b.txt")), QStringLiteral("new"), path(QStringLiteral("c.txt")))
            .ok);
    QCOMPARE(StegoEngine::decode_text(path(QStringLiteral("c.txt"))).text, QStringLiteral("new"));
}

void TestTextMethod::nothing_hidden_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("plain text") << QByteArray("no secrets here\n");
    QTest::newRow("empty file") << QByteArray();
    // Joiners also occur in ordinary text, so bits count as a message only when an end marker is
    // found among them.
    QTest::newRow("joiners without marker") << QByteArray("x\xE2\x80\x8D\xE2\x80\x8C\xE2\x80\x8Dy");
    QTest::newRow("broken joiner bytes") << QByteArray("x\xE2\x80");
}

void TestTextMethod::nothing_hidden() {
    QFETCH(QByteArray, contents);
    fixtures::write_file(path(QStringLiteral("plain.txt")), contents);
    QList<int> reports;
    const StegoResult result =
        StegoEngine::decode_text(path(QStringLiteral("plain.txt")), [&](int percent) { reports << percent; });
    QVERIFY(!result.ok);
    QCOMPARE(result.text, QStringLiteral("No hidden message found in text file."));
    QVERIFY(reports.isEmpty());
}

void TestTextMethod::failures_leave_files_alone_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("output_folder");
    QTest::newRow("carrier missing") << "missing.txt"
                                     << "m"
                                     << "";
    QTest::newRow("carrier is a folder") << "folder.txt"
                                         << "m"
                                         << "";
    // Half of a surrogate pair has no UTF-8 form, so here it is the message that must be refused,
    // with a good carrier and output path.
    QTest::newRow("unpaired surrogate") << "in.txt" << QString(QChar(0xD83D)) << "";
    QTest::newRow("output folder unwritable") << "in.txt"
                                              << "m"
                                              << "unwritable";
    QTest::newRow("output is a folder") << "in.txt"
                                        << "m"
                                        << "folder.txt";
}

void TestTextMethod::failures_leave_files_alone() {
    QFETCH(QString, carrier);
    QFETCH(QString, message);
    QFETCH(QString, output_folder);
    fixtures::write_file(path(QStringLiteral("in.txt")), "carrier text");
    // Made for every row, because one row names it as the carrier and another as the output.
    QDir(_dir->path()).mkdir(QStringLiteral("folder.txt"));
    QString output = path(QStringLiteral("out.txt"));
    if (output_folder == u"unwritable")
        output = fixtures::unwritable_folder(_dir->path()) + QStringLiteral("/out.txt");
    else if (!output_folder.isEmpty())
        output = path(output_folder);
    else
        fixtures::write_file(output, "earlier file");
    // Listed after the set-up is complete, so a difference can only come from encode_text(), such
    // as a temporary file left behind.
    const QStringList before = fixtures::entries(_dir->path());

    QList<int> reports;
    const StegoResult result =
        StegoEngine::encode_text(path(carrier), message, output, [&](int percent) { reports << percent; });
    QVERIFY(!result.ok);
    QVERIFY(!result.text.isEmpty());
    QVERIFY(reports.isEmpty());
    QCOMPARE(fixtures::entries(_dir->path()), before);
    QCOMPARE(fixtures::read_file(path(QStringLiteral("in.txt"))), QByteArray("carrier text"));
    // Only the rows without an output folder put an earlier file at the output path.
    if (output_folder.isEmpty())
        QCOMPARE(fixtures::read_file(output), QByteArray("earlier file"));
}

void TestTextMethod::output_over_carrier() {
    const QString file = path(QStringLiteral("same.txt"));
    fixtures::write_file(file, "Hello");
    // Carrier and output are the same file. The refused message comes first, while the contents
    // are still plain, to show that a failure does not cost the user the carrier.
    QVERIFY(!StegoEngine::encode_text(file, QString(QChar(0xDC00)), file).ok);
    QCOMPARE(fixtures::read_file(file), QByteArray("Hello"));
    QVERIFY(StegoEngine::encode_text(file, QStringLiteral("A"), file).ok);
    QCOMPARE(fixtures::read_file(file), "H" + run_for(QStringLiteral("A")) + "ello");
    QCOMPARE(fixtures::entries(_dir->path()), QStringList{QStringLiteral("same.txt")});
}

QTEST_GUILESS_MAIN(TestTextMethod)
#include "tst_text_method.moc"
