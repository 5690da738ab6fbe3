// SPDX-License-Identifier: GPL-3.0-or-later
// With a passphrase a JPEG carrier written as a JPEG keeps its form: the message goes into its
// usable coefficients by changes of one, everything else of the file stays as it was, and only the
// passphrase finds it again.

#include "crypto/derive_key.h"
#include "crypto/key_cost.h"
#include "crypto/secret_bytes.h"
#include "fixtures.h"
#include "formats/jpeg/jpeg_coefficients.h"
#include "hiding/read_hidden_message.h"
#include "hiding/usable_coefficients.h"
#include "jpeg_fixture.h"
#include "methods/method.h"
#include "passphrase/find_message.h"
#include "passphrase/hidden_method.h"
#include "passphrase/hide_message.h"
#include "stego_engine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using fixtures::JpegForm;
using quenvale::JpegCoefficients;
using quenvale::SecretBytes;

Q_DECLARE_METATYPE(JpegForm)

namespace {

constexpr quenvale::KeyCost TEST_COST{1, 8};

SecretBytes secret(const QString& text) {
    SecretBytes bytes;
    if (!SecretBytes::from_text(text, &bytes).ok())
        qFatal("no guarded memory for a test passphrase");
    return bytes;
}

QString message_of(qint64 bytes) {
    QString message;
    for (qint64 i = 0; i < bytes; ++i)
        message += QChar(char16_t(u'a' + i % 26));
    return message;
}

std::unique_ptr<JpegCoefficients> coefficients_of(const QString& path) {
    QFile file(path);
    std::unique_ptr<JpegCoefficients> coefficients;
    if (!file.open(QIODevice::ReadOnly) ||
        !JpegCoefficients::read(&file, JpegCoefficients::MEMORY_BUDGET, &coefficients).ok())
        qFatal("cannot read the coefficients of %s", qPrintable(path));
    return coefficients;
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many coefficients of output differ from carrier's, when output is of the carrier's form (the
// same segments byte for byte, sampling, tables, progression) and differs only by one in usable AC
// coefficients that stayed usable; -1 otherwise.
int changed_coefficients(const JpegCoefficients& carrier, const JpegCoefficients& output) {
    if (output.progressive() != carrier.progressive() || output.components().size() != carrier.components().size() ||
        output.coefficient_count() != carrier.coefficient_count() || !(output.markers() == carrier.markers()))
        return -1;
    for (size_t c = 0; c < carrier.components().size(); ++c) {
        const quenvale::JpegComponent& a = carrier.components()[c];
        const quenvale::JpegComponent& b = output.components()[c];
        if (a.h_samp != b.h_samp || a.v_samp != b.v_samp || a.quant != b.quant || a.blocks_wide != b.blocks_wide)
            return -1;
    }
    int changed = 0;
    for (qint64 i = 0; i < carrier.coefficient_count(); ++i) {
        const qint16 before = carrier.at(i);
        const qint16 after = output.at(i);
        if (before == after)
            continue;
        if (i % 64 == 0 || !quenvale::usable_value(before) || !quenvale::usable_value(after) ||
            std::abs(after - before) != 1)
            return -1;
        ++changed;
    }
    return changed;
}

// Restart markers in a file: in entropy-coded data a 0xff byte is always followed by 0, so 0xff
// 0xd0 to 0xd7 are markers.
int restart_markers(const QByteArray& jpeg) {
    int count = 0;
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i)
        count += quint8(jpeg[i]) == 0xff && (quint8(jpeg[i + 1]) & 0xf8) == 0xd0 ? 1 : 0;
    return count;
}

// The file with its last scan sent again: decoders take it, a scan of first bits sent twice
// overwriting the same coefficients, but no encoder may write such scans.
QByteArray repeated_last_scan(const QByteArray& jpeg) {
    const qsizetype scan = jpeg.lastIndexOf(QByteArray("\xff\xda"));
    const qsizetype end = jpeg.size() - 2;
    return jpeg.left(end) + jpeg.mid(scan, end - scan) + jpeg.right(2);
}

} // namespace

class TestJpegHidden final : public QObject {
    Q_OBJECT

private:
    quenvale::KeyCostOverride _cheap{TEST_COST};
    QTemporaryDir _dir;

    QString _path(const QString& name) const { return _dir.filePath(name); }
    QString _save(const QString& name, const QByteArray& bytes) const {
        fixtures::write_file(_path(name), bytes);
        return _path(name);
    }

private slots:
    void initTestCase() { QVERIFY(_dir.isValid()); }
    void cleanup() {
        for (const QString& name : QDir(_dir.path()).entryList(QDir::Files))
            QFile::remove(_path(name));
    }

    // Every form a carrier comes in, with one byte, with its whole room and with one byte more.
    void round_trip_data() {
        QTest::addColumn<JpegForm>("form");
        JpegForm form;
        form.width = 160;
        form.height = 120;
        QTest::newRow("baseline 4:2:0") << form;
        JpegForm progressive = form;
        progressive.progressive = true;
        QTest::newRow("progressive") << progressive;
        JpegForm grey = form;
        grey.components = 1;
        grey.h_samp = grey.v_samp = 1;
        QTest::newRow("greyscale") << grey;
        JpegForm wide = form;
        wide.v_samp = 1;
        QTest::newRow("4:2:2") << wide;
        JpegForm full = form;
        full.h_samp = full.v_samp = 1;
        QTest::newRow("4:4:4") << full;
        JpegForm restarts = progressive;
        restarts.restart_interval = 3;
        QTest::newRow("progressive with restart markers") << restarts;
        JpegForm optimised = form;
        optimised.optimize = true;
        optimised.restart_interval = 1;
        QTest::newRow("optimised tables, restart markers") << optimised;
        JpegForm marked = form;
        marked.markers = {{JPEG_APP0 + 1, fixtures::exif()},
                          {JPEG_APP0 + 2, fixtures::icc_chunk()},
                          {JPEG_COM, QByteArray("made for a test")}};
        QTest::newRow("EXIF, ICC and a comment") << marked;
        JpegForm cmyk = form;
        cmyk.components = 4;
        cmyk.h_samp = cmyk.v_samp = 1;
        QTest::newRow("CMYK") << cmyk;
        // No picture reader shows it, yet its coefficients carry a message as well as any.
        JpegForm two = form;
        two.components = 2;
        two.h_samp = two.v_samp = 1;
        QTest::newRow("two components") << two;
    }
    void round_trip() {
        QFETCH(JpegForm, form);
        const QByteArray carrier = fixtures::jpeg_fixture(form);
        const QString carrier_path = _save(QStringLiteral("carrier.jpg"), carrier);
        const QString output = _path(QStringLiteral("out.jpg"));
        const std::unique_ptr<JpegCoefficients> before = coefficients_of(carrier_path);
        std::vector<quint32> usable;
        QVERIFY(quenvale::usable_coefficients(*before, &usable).ok());

        StegoEngine::MessageRoom room;
        qint64 quiet_bits = 0;
        QCOMPARE(quenvale::hidden_room(carrier_path, &room, &quiet_bits).error(), QString());
        QVERIFY(room.most_bytes >= 1);
        QVERIFY(room.most_bytes * 8 <= qint64(usable.size()) / 2);
        QCOMPARE(quiet_bits, qint64(usable.size()) / 5);
        const SecretBytes passphrase = secret(QStringLiteral("correct horse"));

        for (const qint64 bytes : {qint64(1), room.most_bytes}) {
            QFile::remove(output);
            const QString message = message_of(bytes);
            const StegoResult hidden = quenvale::hide_message(carrier_path, message, output, passphrase);
            QVERIFY2(hidden.ok, qPrintable(hidden.text));
            QCOMPARE(hidden.text, output);
            const QByteArray written = file_bytes(output);
            QVERIFY(written.startsWith("\xff\xd8\xff"));
            QVERIFY(changed_coefficients(*before, *coefficients_of(output)) > 0);
            QCOMPARE(restart_markers(written), restart_markers(carrier));
            const bool shown = form.components != 2;
            if (shown) {
                QImage picture;
                QVERIFY(picture.loadFromData(written, "JPEG"));
                QCOMPARE(picture.size(), QSize(form.width, form.height));
                QVERIFY(fixtures::libjpeg_decodes(written, form.width, form.height));
            }

            const StegoResult found = quenvale::find_message(output, passphrase);
            QVERIFY2(found.ok, qPrintable(found.text));
            QCOMPARE(found.text, message);
            // Where the pixels cannot be read, that reason stands for a file without a message.
            const QString unreadable =
                QStringLiteral("Cannot read image %1: its 2 colour components are of no colour model a picture is "
                               "shown in.")
                    .arg(QDir::toNativeSeparators(output));
            const QString nothing = shown ? quenvale::no_message_text(quenvale::Method::image) : unreadable;
            const StegoResult without = quenvale::find_message(output, {});
            QCOMPARE(without.ok, false);
            QCOMPARE(without.text, nothing);
            const StegoResult wrong = quenvale::find_message(output, secret(QStringLiteral("wrong horse")));
            QCOMPARE(wrong.ok, false);
            QCOMPARE(wrong.text, shown ? quenvale::NO_HIDDEN_MESSAGE : unreadable);
        }

        QFile::remove(output);
        const StegoResult over =
            quenvale::hide_message(carrier_path, message_of(room.most_bytes + 1), output, passphrase);
        QCOMPARE(over.ok, false);
        QCOMPARE(over.text, room.too_large(room.most_bytes + 1, false));
        QVERIFY(!QFile::exists(output));
        QCOMPARE(file_bytes(carrier_path), carrier);
    }

    // The output's name decides: a JPEG carrier into a PNG, or without a passphrase, takes the
    // values of the pixels as before; only into a name of a JPEG does it stay one.
    // With a passphrase a JPEG is written only as a JPEG: another name is refused, by the room as by
    // the hiding, and nothing is written.
    void output_name_decides_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<QString>("written"); // empty: refused
        QTest::addColumn<QString>("reason");
        const QString refused =
            QStringLiteral("A JPEG saved as %1 can be recognised as a changed JPEG: keep the output a .jpg");
        QTest::newRow(".jpeg") << QStringLiteral("out.jpeg") << QStringLiteral("pw") << QStringLiteral("out.jpeg")
                               << QString();
        QTest::newRow(".JPG") << QStringLiteral("out.JPG") << QStringLiteral("pw") << QStringLiteral("out.JPG")
                              << QString();
        QTest::newRow(".png") << QStringLiteral("out.png") << QStringLiteral("pw") << QString()
                              << refused.arg(QStringLiteral("PNG"));
        QTest::newRow(".bmp") << QStringLiteral("out.bmp") << QStringLiteral("pw") << QString()
                              << refused.arg(QStringLiteral("BMP"));
        QTest::newRow("no extension") << QStringLiteral("out") << QStringLiteral("pw") << QString()
                                      << refused.arg(QStringLiteral("another format"));
        QTest::newRow("no passphrase") << QStringLiteral("out.jpg") << QString() << QStringLiteral("out.png")
                                       << QString();
    }
    void output_name_decides() {
        QFETCH(QString, output);
        QFETCH(QString, passphrase);
        QFETCH(QString, written);
        QFETCH(QString, reason);
        JpegForm form;
        form.width = 96;
        form.height = 64;
        const QString carrier_path = _save(QStringLiteral("carrier.jpg"), fixtures::jpeg_fixture(form));
        const SecretBytes key = passphrase.isEmpty() ? SecretBytes() : secret(passphrase);
        if (!key.empty()) {
            // The room told is the JPEG's: a fifth of a bit a usable coefficient stays quiet.
            std::vector<quint32> usable;
            QVERIFY(quenvale::usable_coefficients(*coefficients_of(carrier_path), &usable).ok());
            StegoEngine::MessageRoom room;
            qint64 quiet_bits = -1;
            QCOMPARE(quenvale::hidden_room(carrier_path, &room, &quiet_bits, _path(output)).error(), reason);
            if (reason.isEmpty())
                QCOMPARE(quiet_bits, qint64(usable.size()) / 5);
        }
        const StegoResult hidden = quenvale::hide_message(carrier_path, QStringLiteral("hi"), _path(output), key);
        if (!reason.isEmpty()) {
            QCOMPARE(hidden.ok, false);
            QCOMPARE(hidden.text, reason);
            QCOMPARE(QDir(_dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("carrier.jpg")});
            return;
        }
        QVERIFY2(hidden.ok, qPrintable(hidden.text));
        QCOMPARE(hidden.text, _path(written));
        const bool jpeg = !written.endsWith(u".png");
        QCOMPARE(file_bytes(_path(written)).startsWith("\xff\xd8\xff"), jpeg);
        const StegoResult found = quenvale::find_message(_path(written), key);
        QVERIFY2(found.ok, qPrintable(found.text));
        QCOMPARE(found.text, QStringLiteral("hi"));
    }

    // What follows the carrier's end-of-image marker follows the new picture byte for byte.
    void keeps_what_follows_data() {
        QTest::addColumn<QByteArray>("after");
        QByteArray video(1024, Qt::Uninitialized);
        for (int i = 0; i < video.size(); ++i)
            video[i] = char(i * 131 + 7);
        QTest::newRow("1 KB of video") << video;
        JpegForm small;
        small.width = 16;
        small.height = 16;
        QTest::newRow("a second picture") << fixtures::jpeg_fixture(small);
    }
    void keeps_what_follows() {
        QFETCH(QByteArray, after);
        JpegForm form;
        form.width = 96;
        form.height = 64;
        const QString carrier_path = _save(QStringLiteral("carrier.jpg"), fixtures::jpeg_fixture(form) + after);
        const QString output = _path(QStringLiteral("out.jpg"));
        const SecretBytes passphrase = secret(QStringLiteral("pw"));
        const StegoResult hidden = quenvale::hide_message(carrier_path, QStringLiteral("hi"), output, passphrase);
        QVERIFY2(hidden.ok, qPrintable(hidden.text));
        const QByteArray written = file_bytes(output);
        QVERIFY(written.endsWith(QByteArray(QByteArray("\xff\xd9") + after)));
        const StegoResult found = quenvale::find_message(output, passphrase);
        QVERIFY2(found.ok, qPrintable(found.text));
        QCOMPARE(found.text, QStringLiteral("hi"));
    }

    // A steg JPEG saved again from its pixels: the answer is that no message was found, or, where
    // the same tables bring every coefficient back as it was, the message itself; never another
    // message or another failure.
    void recompressed_output_data() {
        QTest::addColumn<int>("quality");
        QTest::newRow("quality 75") << 75;
        QTest::newRow("the carrier's quality") << 90;
        QTest::newRow("quality 100") << 100;
    }
    void recompressed_output() {
        QFETCH(int, quality);
        JpegForm form;
        form.width = 128;
        form.height = 96;
        const QString carrier_path = _save(QStringLiteral("carrier.jpg"), fixtures::jpeg_fixture(form));
        const QString output = _path(QStringLiteral("out.jpg"));
        const SecretBytes passphrase = secret(QStringLiteral("pw"));
        StegoEngine::MessageRoom room;
        qint64 quiet_bits = 0;
        QVERIFY(quenvale::hidden_room(carrier_path, &room, &quiet_bits).ok());
        const QString message = message_of(room.most_bytes / 2);
        QVERIFY(quenvale::hide_message(carrier_path, message, output, passphrase).ok);
        const QString resaved = _path(QStringLiteral("resaved.jpg"));
        QImageWriter writer(resaved, "jpeg");
        writer.setQuality(quality);
        QVERIFY(writer.write(QImage(output)));
        const StegoResult found = quenvale::find_message(resaved, passphrase);
        QCOMPARE(found.text, found.ok ? message : quenvale::NO_HIDDEN_MESSAGE);
    }

    // A JPEG whose coefficients cannot be read is refused with what it is, by the room as by the
    // hiding, and nothing is written: a file already at the output stays as it was.
    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray carrier = fixtures::jpeg_fixture(JpegForm());
        const qsizetype frame = fixtures::frame_header(carrier);
        JpegForm arithmetic;
        arithmetic.arithmetic = true;
        QTest::newRow("arithmetic coding") << fixtures::jpeg_fixture(arithmetic)
                                           << QStringLiteral("This JPEG is arithmetic-coded; only Huffman-coded JPEGs "
                                                             "can carry a message in their coefficients.");
        QByteArray twelve = carrier;
        twelve[frame + 4] = 12;
        QTest::newRow("12-bit") << twelve
                                << QStringLiteral("This JPEG has 12-bit samples; only 8-bit JPEGs can carry a message "
                                                  "in their coefficients.");
        QByteArray lossless = carrier;
        lossless[frame + 1] = char(0xc3);
        QTest::newRow("lossless") << lossless
                                  << QStringLiteral("This JPEG is lossless; only lossy JPEGs can carry a message in "
                                                    "their coefficients.");
        // 40,000 pixels a side: refused from the header, before anything is decoded.
        QByteArray huge = carrier;
        huge[frame + 5] = huge[frame + 7] = char(0x9c);
        huge[frame + 6] = huge[frame + 8] = char(0x40);
        QTest::newRow("too large") << huge
                                   << QStringLiteral("This JPEG is too large: its 40,000 × 40,000 pixels need 4800.0 "
                                                     "MB for their coefficients, more than the 100.7 MB a job may use "
                                                     "for them.");
        QTest::newRow("cut in its scan") << carrier.left(carrier.size() / 2)
                                         << QStringLiteral("The JPEG file ends before its picture does.");
        QByteArray scrambled = carrier;
        for (qsizetype i = carrier.size() / 2; i < carrier.size() / 2 + 40; ++i)
            scrambled[i] = char(0xff - i % 3);
        QTest::newRow("damaged scan data")
            << scrambled
            << QStringLiteral("The JPEG file is damaged (Corrupt JPEG data: premature end of data segment).");
        QTest::newRow("a scan sent twice")
            << repeated_last_scan(fixtures::jpeg_fixture(fixtures::progressive_without_refinement()))
            << QStringLiteral("This JPEG's scans repeat or overlap in a way no JPEG writer writes, so it cannot be "
                              "written again with a message in its coefficients. Save it again as an ordinary JPEG, "
                              "or give the output a .png name.");
        QTest::newRow("too many scans")
            << fixtures::jpeg_fixture(fixtures::scan_a_coefficient())
            << QStringLiteral("This JPEG is stored in more than 100 scans, more than any encoder writes: save it "
                              "again as an ordinary JPEG.");
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString carrier_path = _save(QStringLiteral("carrier.jpg"), bytes);
        const QString output = _save(QStringLiteral("out.jpg"), "kept");
        StegoEngine::MessageRoom room;
        qint64 quiet_bits = 0;
        QCOMPARE(quenvale::hidden_room(carrier_path, &room, &quiet_bits).error(), reason);
        const qint64 derivations = quenvale::derivations_begun();
        const StegoResult hidden =
            quenvale::hide_message(carrier_path, QStringLiteral("hi"), output, secret(QStringLiteral("pw")));
        QCOMPARE(hidden.ok, false);
        QCOMPARE(hidden.text, reason);
        // Refused before the passphrase cost anything.
        QCOMPARE(quenvale::derivations_begun(), derivations);
        QCOMPARE(file_bytes(output), QByteArray("kept"));
        QCOMPARE(QDir(_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestJpegHidden)
#include "tst_jpeg_hidden.moc"
