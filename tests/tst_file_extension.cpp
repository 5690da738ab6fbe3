// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_extension.h"
#include "stego_engine.h"

#include <QTest>

// Checks how a path is split into stem and extension, how its extension is swapped, and which
// method name the engine picks from it. Each slot ending in _data fills a table, and Qt Test runs
// the slot of the same name without that ending once per row. The fixture has no fields, so rows
// do not depend on each other or on their order.
class TestFileExtension final : public QObject {
    Q_OBJECT

private slots:
    void extension_data();
    void extension();
    void method_data();
    void method();
};

void TestFileExtension::extension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("as_png");
    QTest::newRow("plain") << "photo.jpg"
                           << ".jpg"
                           << "photo"
                           << "photo.png";
    QTest::newRow("case kept") << "photo.JPG"
                               << ".JPG"
                               << "photo"
                               << "photo.png";
    QTest::newRow("two dots") << "archive.tar.gz"
                              << ".gz"
                              << "archive.tar"
                              << "archive.tar.png";
    QTest::newRow("no extension") << "README"
                                  << ""
                                  << "README"
                                  << "README.png";
    // A leading dot starts no extension, so the whole name is the stem and the new extension is
    // appended to it.
    QTest::newRow("dot file") << ".bashrc"
                              << ""
                              << ".bashrc"
                              << ".bashrc.png";
    QTest::newRow("leading dots then ext") << "..foo.txt"
                                           << ".txt"
                                           << "..foo"
                                           << "..foo.png";
    // A lone final dot counts as the extension, so replacing it gives "name.png" and not
    // "name..png".
    QTest::newRow("trailing dot") << "name."
                                  << "."
                                  << "name"
                                  << "name.png";
    // The dot in "dir.d" must not be taken for an extension: only the part after the last slash is
    // searched. The stem drops the folder, while the replaced path keeps it.
    QTest::newRow("dot in folder only") << "dir.d/name"
                                        << ""
                                        << "name"
                                        << "dir.d/name.png";
    QTest::newRow("folder and ext") << "/a/b.c/song.WAV"
                                    << ".WAV"
                                    << "song"
                                    << "/a/b.c/song.png";
    // Even an empty path is accepted: both parts are empty, and the replacement returns the new
    // extension alone.
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << ".png";
}

void TestFileExtension::extension() {
    QFETCH(QString, path);
    QFETCH(QString, ext);
    QFETCH(QString, stem);
    QFETCH(QString, as_png);
    QCOMPARE(quenvale::file_extension(path), ext);
    QCOMPARE(quenvale::file_stem(path), stem);
    QCOMPARE(quenvale::replace_extension(path, QStringLiteral(".png")), as_png);
}

void TestFileExtension::method_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("method");
    // The mixed-case names show that the method is chosen without regard to case, although
    // file_extension itself returns the case as written.
    const char* image[] = {"a.bmp", "a.gif", "a.jpg", "a.jpeg", "photo.PNG", "a.tif", "a.tiff", "a.WebP"};
    for (const char* name : image)
        QTest::newRow(name) << name << "image";
    QTest::newRow("song.WAV") << "song.WAV"
                              << "audio";
    const char* text[] = {"a.bat", "a.cfg", "a.css", "a.csv", "a.html", "a.ini",     "a.js", "a.json",
                          "a.log", "a.md",  "a.py",  "a.sh",  "a.ts",   "notes.TXT", "a.xml"};
    for (const char* name : text)
        QTest::newRow(name) << name << "text";
    // Near misses that must fall through to binary: ".htm" is not ".html", ".wave" is not ".wav",
    // and "dir.png/file" has its dot in the folder only.
    const char* binary[] = {"archive.tar.gz", "page.htm", "song.wave", "report.pdf",
                            ".bashrc",        "name.",    "README",    "dir.png/file"};
    for (const char* name : binary)
        QTest::newRow(name) << name << "binary";
}

void TestFileExtension::method() {
    QFETCH(QString, path);
    QFETCH(QString, method);
    QCOMPARE(StegoEngine::detect_method(path), method);
}

QTEST_GUILESS_MAIN(TestFileExtension)
#include "tst_file_extension.moc"
