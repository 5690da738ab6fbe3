// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "stego_engine.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

class TestAppendMethod final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void hiding_data();
    void hiding();
    void extraction_data();
    void extraction();
    void failures_leave_files_alone_data();
    void failures_leave_files_alone();
    void steg_over_its_own_carrier();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QString path(const QString& name) const { return _dir->filePath(name); }
};

void TestAppendMethod::init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void TestAppendMethod::hiding_data() {
    QTest::addColumn<QByteArray>("carrier");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("hi after abc") << QByteArray("abc") << "hi" << QByteArray::fromHex("616263deadbeefcafe000000026869");
    QTest::newRow("empty message") << QByteArray("abc") << "" << QByteArray::fromHex("616263deadbeefcafe00000000");
    QTest::newRow("empty carrier") << QByteArray() << "x" << QByteArray::fromHex("deadbeefcafe0000000178");
    QTest::newRow("length counts bytes") << QByteArray("z") << QStringLiteral("\u00E9")
                                         << QByteArray::fromHex("7adeadbeefcafe00000002c3a9");
}

void TestAppendMethod::hiding() {
    QFETCH(QByteArray, carrier);
    QFETCH(QString, message);
    QFETCH(QByteArray, expected);
    fixtures::write_file(path(QStringLiteral("in.pdf")), carrier);
    QList<int> reports;
    const StegoResult result = StegoEngine::encode(path(QStringLiteral("in.pdf")), message,
                                                   path(QStringLiteral("out.bin")), [&](int p) { reports << p; });
    QVERIFY2(result.ok, qPrintable(result.text));
    QCOMPARE(result.text, path(QStringLiteral("out.bin")));
    QCOMPARE(reports, QList<int>{100});
    QCOMPARE(fixtures::read_file(path(QStringLiteral("out.bin"))), expected);
    QCOMPARE(StegoEngine::decode(path(QStringLiteral("out.bin"))).text, message);
}

void TestAppendMethod::extraction_data() {
    QTest::addColumn<QByteArray>("steg");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    const QByteArray magic = StegoEngine::MAGIC;
    QTest::newRow("last trailer wins") << "data" + magic + QByteArray::fromHex("00000003") + "old" + magic +
                                              QByteArray::fromHex("00000003") + "new"
                                       << true << "new";
    QTest::newRow("stray marker") << "x" + magic + QByteArray::fromHex("00000002") + "abcdef" << true << "ab";
    QTest::newRow("length past end") << "x" + magic + QByteArray::fromHex("00000010") + "abc" << true << "abc";
    QTest::newRow("huge length") << magic + QByteArray::fromHex("ffffffff") + "z" << true << "z";
    QTest::newRow("malformed payload") << magic + QByteArray::fromHex("00000002ff41") << true
                                       << QStringLiteral("\uFFFDA");
    QTest::newRow("no marker") << QByteArray("plain file") << false << "No hidden message found in file.";
    QTest::newRow("empty file") << QByteArray() << false << "No hidden message found in file.";
    QTest::newRow("length cut short") << "x" + magic + QByteArray::fromHex("0000") << false
                                      << "The hidden message's length field is cut short (2 of 4 bytes present).";
    // The marker is searched for from the end a mebibyte at a time: one that straddles two
    // blocks, or ends right at a block's start, is still the last one.
    for (int short_of = 4; short_of <= 10; ++short_of) {
        const QByteArray payload((1 << 20) - short_of, 'a');
        QByteArray length(4, '\0');
        qToBigEndian(quint32(payload.size()), length.data());
        QTest::addRow("payload a mebibyte less %d", short_of)
            << "old" + magic + QByteArray::fromHex("00000001") + "o" + magic + length + payload << true
            << QString::fromLatin1(payload);
    }
}

void TestAppendMethod::extraction() {
    QFETCH(QByteArray, steg);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    fixtures::write_file(path(QStringLiteral("steg.dat")), steg);
    QList<int> reports;
    const StegoResult result =
        StegoEngine::decode_binary(path(QStringLiteral("steg.dat")), [&](int p) { reports << p; });
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.text, text);
    QCOMPARE(reports, ok ? QList<int>{100} : QList<int>{});
}

void TestAppendMethod::failures_leave_files_alone_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("output");
    QTest::newRow("carrier missing") << "missing.bin"
                                     << "out.bin";
    QTest::newRow("output folder unwritable") << "in.bin"
                                              << "unwritable";
    QTest::newRow("output is a folder") << "in.bin"
                                        << "folder";
}

void TestAppendMethod::failures_leave_files_alone() {
    QFETCH(QString, carrier);
    QFETCH(QString, output);
    fixtures::write_file(path(QStringLiteral("in.bin")), "carrier");
    fixtures::write_file(path(QStringLiteral("out.bin")), "earlier");
    QDir(_dir->path()).mkdir(QStringLiteral("folder"));
    const QString output_path =
        output == u"unwritable" ? fixtures::unwritable_folder(_dir->path()) + QStringLiteral("/out.bin") : path(output);
    const QStringList before = fixtures::entries(_dir->path());
    const StegoResult result = StegoEngine::encode_binary(path(carrier), QStringLiteral("m"), output_path);
    QVERIFY(!result.ok);
    QVERIFY(!result.text.isEmpty());
    QCOMPARE(fixtures::entries(_dir->path()), before);
    QCOMPARE(fixtures::read_file(path(QStringLiteral("in.bin"))), QByteArray("carrier"));
    QCOMPARE(fixtures::read_file(path(QStringLiteral("out.bin"))), QByteArray("earlier"));
}

// The carrier itself as the output: it is read to its end before the new file takes its place.
void TestAppendMethod::steg_over_its_own_carrier() {
    const QString carrier = path(QStringLiteral("self.pdf"));
    fixtures::write_file(carrier, "%PDF-1.4 the carrier");
    const StegoResult encoded = StegoEngine::encode(carrier, QStringLiteral("in place"), carrier);
    QVERIFY2(encoded.ok, qPrintable(encoded.text));
    QCOMPARE(fixtures::read_file(carrier).left(20), QByteArray("%PDF-1.4 the carrier"));
    QCOMPARE(StegoEngine::decode(carrier).text, QStringLiteral("in place"));
}

QTEST_GUILESS_MAIN(TestAppendMethod)
#include "tst_append_method.moc"
