#include "info_tab.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

class TestInfoTab final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void shows_sections_data();
    void shows_sections();
    void scrolls_when_small();
};

void TestInfoTab::cleanup() {
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestInfoTab::shows_sections_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("what") << 0 << "What is Steganography?"
                          << "Steganography is the art of hiding information inside other data so that the very "
                             "existence of the message is concealed. Unlike encryption, which makes data unreadable, "
                             "steganography makes it invisible.";
    QTest::newRow("methods") << 1 << "Supported Methods"
                             << "IMAGE (PNG, BMP, TIFF, GIF, WEBP)\n"
                                "  → LSB (Least Significant Bit) encoding in RGB channels.\n"
                                "  → 1 bit per channel = 3 bits per pixel. Visually imperceptible.\n"
                                "  → JPEG carriers are auto-converted to PNG (lossless required).\n"
                                "\n"
                                "AUDIO (WAV)\n"
                                "  → LSB encoding in raw audio samples (8-bit or 16-bit PCM).\n"
                                "  → Inaudible difference in playback.\n"
                                "\n"
                                "TEXT (TXT, MD, HTML, CSV, JSON, code files…)\n"
                                "  → Zero-width Unicode characters (U+200C / U+200D) injected\n"
                                "    after first character. Invisible in most viewers/editors.\n"
                                "\n"
                                "BINARY (any other file)\n"
                                "  → Message appended after EOF with a magic marker.\n"
                                "  → File remains fully functional for its original purpose.";
    QTest::newRow("capacity") << 2 << "Capacity Guide"
                              << "A 1920×1080 PNG holds ≈ 777 KB of hidden text.\n"
                                 "A 44100 Hz, 16-bit, 1-min WAV holds ≈ 330 KB.\n"
                                 "Text and binary files have essentially unlimited capacity.";
    QTest::newRow("tips") << 3 << "Tips"
                          << "• Always distribute the OUTPUT file, never the carrier.\n"
                             "• Lossless formats (PNG, WAV, BMP) are safest for LSB.\n"
                             "• Re-encoding or recompressing a steg image DESTROYS the message.\n"
                             "• For maximum deniability, keep message short relative to file size.\n"
                             "• Binary append survives most file operations but is detectable\n"
                             "  by a hex editor — use image/audio LSB for covert operations.";
}

void TestInfoTab::shows_sections() {
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QString, body);

    InfoTab tab;
    const auto* scroll = tab.findChild<QScrollArea*>();
    QVERIFY(scroll);
    const QList<QGroupBox*> boxes = scroll->widget()->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(boxes.size(), 4);
    const QGroupBox* box = boxes.at(index);
    QCOMPARE(box->title(), title);
    const auto* label = box->findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), body);
    // Never read as markup, so line breaks and leading spaces survive.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->objectName(), QStringLiteral("sub_label"));
}

void TestInfoTab::scrolls_when_small() {
    InfoTab tab;
    auto* scroll = tab.findChild<QScrollArea*>();
    QVERIFY(scroll->widgetResizable());
    QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
    QCOMPARE(tab.layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    QCOMPARE(qobject_cast<QVBoxLayout*>(scroll->widget()->layout())->spacing(), 12);

    tab.resize(680, 300);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 0, 5000);
    // The content follows the width, so nothing scrolls sideways.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestInfoTab)
#include "tst_info_tab.moc"
