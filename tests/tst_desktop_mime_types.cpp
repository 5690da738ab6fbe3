// SPDX-License-Identifier: GPL-3.0-or-later
#include "stego_engine.h"

#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The type a file manager gives a carrier with this extension, through the same database Qt
// uses (on Debian, the system's shared MIME database). A text carrier whose extension the
// database does not know is typed by its content, as a file manager types it.
QMimeType carrier_type(const QString& extension, bool text) {
    const QMimeDatabase database;
    const QString name = QStringLiteral("carrier") + extension;
    return text ? database.mimeTypeForFileNameAndData(name, QByteArrayLiteral("A line of plain text.\n"))
                : database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// The menu entry and the software-centre entry name the type of every carrier the methods take,
// so that a file manager offers the program for them; an extension added to a method's table
// fails here until its type is listed in both.
class TestDesktopMimeTypes final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lists_carrier_type_data();
    void lists_carrier_type();
    void lists_nothing_else();

private:
    QString _exec;
    QStringList _desktop_types;
    QStringList _metainfo_types;
};

void TestDesktopMimeTypes::initTestCase() {
    QFile desktop(QFINDTESTDATA("../packaging/quenvale.desktop.in"));
    QVERIFY2(desktop.open(QIODevice::ReadOnly | QIODevice::Text), "the menu entry's template is missing");
    while (!desktop.atEnd()) {
        const QString line = QString::fromUtf8(desktop.readLine()).trimmed();
        if (line.startsWith(u"Exec="))
            _exec = line.mid(5);
        else if (line.startsWith(u"MimeType="))
            _desktop_types = line.mid(9).split(u';', Qt::SkipEmptyParts);
    }

    QFile metainfo(QFINDTESTDATA("../packaging/quenvale.metainfo.xml.in"));
    QVERIFY2(metainfo.open(QIODevice::ReadOnly), "the software-centre entry's template is missing");
    QXmlStreamReader xml(&metainfo);
    bool in_provides = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"provides")
            in_provides = true;
        else if (xml.isEndElement() && xml.name() == u"provides")
            in_provides = false;
        else if (in_provides && xml.isStartElement() && xml.name() == u"mediatype")
            _metainfo_types << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    // Without a field code the file manager starts the program without the file.
    QCOMPARE(_exec, QStringLiteral("quenvale %f"));
}

void TestDesktopMimeTypes::lists_carrier_type_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("text");
    for (const QString& extension : sorted(StegoEngine::IMAGE_EXTS.values()))
        QTest::newRow(qPrintable(extension)) << extension << false;
    for (const QString& extension : sorted(StegoEngine::AUDIO_EXTS.values()))
        QTest::newRow(qPrintable(extension)) << extension << false;
    for (const QString& extension : sorted(StegoEngine::TEXT_EXTS.values()))
        QTest::newRow(qPrintable(extension)) << extension << true;
}

void TestDesktopMimeTypes::lists_carrier_type() {
    QFETCH(QString, extension);
    QFETCH(bool, text);

    const QMimeType type = carrier_type(extension, text);
    // The generic type would offer the program for every file there is.
    QVERIFY2(!type.isDefault(), qPrintable(QStringLiteral("the MIME database knows no type for %1").arg(extension)));
    QVERIFY2(_desktop_types.contains(type.name()),
             qPrintable(QStringLiteral("MimeType= of the menu entry lacks %1 (%2)").arg(type.name(), extension)));
    QVERIFY2(_metainfo_types.contains(type.name()),
             qPrintable(QStringLiteral("<provides> of the metainfo lacks <mediatype>%1</mediatype> (%2)")
                            .arg(type.name(), extension)));
}

// Both entries list the same types, each once, and none that no carrier has: a type left behind
// by a removed extension would offer the program for files it cannot take.
void TestDesktopMimeTypes::lists_nothing_else() {
    QSet<QString> needed;
    for (const auto* table : {&StegoEngine::IMAGE_EXTS, &StegoEngine::AUDIO_EXTS, &StegoEngine::TEXT_EXTS}) {
        for (const QString& extension : *table)
            needed << carrier_type(extension, table == &StegoEngine::TEXT_EXTS).name();
    }
    const QStringList expected = sorted(needed.values());
    QCOMPARE(sorted(_desktop_types), expected);
    QCOMPARE(sorted(_metainfo_types), expected);
}

QTEST_GUILESS_MAIN(TestDesktopMimeTypes)
#include "tst_desktop_mime_types.moc"
