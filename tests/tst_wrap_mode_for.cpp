// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrap_mode_for.h"

#include <QTest>

class TestWrapModeFor final : public QObject {
    Q_OBJECT

private slots:
    void wrap_mode_data();
    void wrap_mode();
};

void TestWrapModeFor::wrap_mode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anywhere");
    const QString longest(quenvale::LONGEST_WORD, u'x');
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("prose") << QStringLiteral("a few words\nover two lines") << false;
    QTest::newRow("longest word") << longest << false;
    QTest::newRow("one too long") << longest + u'x' << true;
    QTest::newRow("too long after prose") << QStringLiteral("words first ") + longest + u'x' << true;
    QTest::newRow("broken by a space") << longest + u' ' + longest << false;
    QTest::newRow("broken by a line feed") << longest + u'\n' + longest << false;
    QTest::newRow("no-break space joins") << longest + QChar(0x00A0) + u'x' << true;
    QTest::newRow("narrow no-break space joins") << longest + QChar(0x202F) + u'x' << true;
}

// Only a run without a breaking white space longer than the longest word breaks anywhere; prose keeps
// its words whole.
void TestWrapModeFor::wrap_mode() {
    QFETCH(QString, text);
    QFETCH(bool, anywhere);
    QCOMPARE(quenvale::wrap_mode_for(text),
             anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QTEST_GUILESS_MAIN(TestWrapModeFor)
#include "tst_wrap_mode_for.moc"
