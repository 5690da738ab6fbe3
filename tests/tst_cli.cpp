#include "fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

Run run_cli(const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral(QUENVALE_CLI_PATH), args);
    if (!process.waitForStarted(10000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestCli final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void commands_data();
    void commands();
    void message_sources_data();
    void message_sources();

private:
    std::unique_ptr<QTemporaryDir> _dir;
};

void TestCli::init() {
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    fixtures::write_file(_dir->filePath(QStringLiteral("plain.bin")), "plain");
    fixtures::write_file(_dir->filePath(QStringLiteral("notes.txt")), "Hello");
}

void TestCli::commands_data() {
    QTest::addColumn<QString>("args"); // split at spaces
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err_start");
    QTest::newRow("method") << "method notes.TXT" << 0 << QByteArray("text\n") << QByteArray();
    QTest::newRow("capacity") << "capacity @/notes.txt" << 0
                              << QByteArray("Unlimited (zero-width injection, carrier 5 B)\n") << QByteArray();
    QTest::newRow("capacity unknown") << "capacity @/none.txt" << 0 << QByteArray("Unknown\n") << QByteArray();
    QTest::newRow("version") << "--version" << 0 << QByteArray("quenvale-cli 1.0.0\n") << QByteArray();
    QTest::newRow("decode nothing") << "decode @/plain.bin" << 1 << QByteArray()
                                    << QByteArray("No hidden message found in file.\n");
    QTest::newRow("encode missing carrier")
        << "encode @/none.bin @/out.bin -m x" << 1 << QByteArray() << QByteArray("Cannot read ");
    QTest::newRow("no command") << "" << 2 << QByteArray() << QByteArray("quenvale-cli: ");
    QTest::newRow("unknown command") << "hide" << 2 << QByteArray() << QByteArray("quenvale-cli: ");
    QTest::newRow("method without file") << "method" << 2 << QByteArray() << QByteArray("quenvale-cli: ");
    QTest::newRow("encode without output") << "encode @/plain.bin" << 2 << QByteArray() << QByteArray("quenvale-cli: ");
    QTest::newRow("unknown option") << "encode @/plain.bin @/o.bin -x m" << 2 << QByteArray()
                                    << QByteArray("quenvale-cli: ");
    QTest::newRow("message file missing")
        << "encode @/plain.bin @/o.bin -f @/none" << 2 << QByteArray() << QByteArray("quenvale-cli: ");
}

void TestCli::commands() {
    QFETCH(QString, args);
    QFETCH(int, exit_code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err_start);
    QStringList list = args.split(u' ', Qt::SkipEmptyParts);
    list.replaceInStrings(QStringLiteral("@/"), _dir->path() + u'/');
    const Run run = run_cli(list);
    QCOMPARE(run.exit_code, exit_code);
    QCOMPARE(run.out, out);
    QVERIFY2(run.err.startsWith(err_start), run.err.constData());
    QCOMPARE(run.err.isEmpty(), err_start.isEmpty());
    QVERIFY(!QFile::exists(_dir->filePath(QStringLiteral("o.bin"))));
}

void TestCli::message_sources_data() {
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("source"); // "-m", "-f" or "stdin"
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("exit_code");
    QTest::newRow("text, option") << "notes.txt"
                                  << "-m" << QByteArray("hi there") << 0;
    QTest::newRow("text, stdin keeps newlines") << "notes.txt"
                                                << "stdin" << QByteArray("  two\nlines\n\n") << 0;
    QTest::newRow("binary, file") << "plain.bin"
                                  << "-f" << QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80\n") << 0;
    QTest::newRow("binary, empty stdin") << "plain.bin"
                                         << "stdin" << QByteArray() << 0;
    QTest::newRow("invalid utf-8, stdin") << "plain.bin"
                                          << "stdin" << QByteArray("a\xFF") << 2;
    QTest::newRow("invalid utf-8, file") << "notes.txt"
                                         << "-f" << QByteArray("\xC3") << 2;
}

void TestCli::message_sources() {
    QFETCH(QString, carrier);
    QFETCH(QString, source);
    QFETCH(QByteArray, message);
    QFETCH(int, exit_code);
    const QString output = _dir->filePath(QStringLiteral("out_") + carrier);
    QStringList args{QStringLiteral("encode"), _dir->filePath(carrier), output};
    QByteArray input;
    if (source == u"-m") {
        args << source << QString::fromUtf8(message);
    } else if (source == u"-f") {
        fixtures::write_file(_dir->filePath(QStringLiteral("message")), message);
        args << source << _dir->filePath(QStringLiteral("message"));
    } else {
        input = message;
    }
    const Run encoded = run_cli(args, input);
    QCOMPARE(encoded.exit_code, exit_code);
    if (exit_code != 0) {
        QVERIFY(encoded.out.isEmpty());
        QVERIFY(encoded.err.contains("not valid UTF-8"));
        QVERIFY(!QFile::exists(output));
        return;
    }
    QCOMPARE(encoded.out, output.toLocal8Bit() + '\n');
    QVERIFY(encoded.err.isEmpty());
    const Run decoded = run_cli({QStringLiteral("decode"), output});
    QCOMPARE(decoded.exit_code, 0);
    QCOMPARE(decoded.out, message);
    QVERIFY(decoded.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
