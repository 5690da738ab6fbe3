// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_sections.h"
#include "info_tab.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class TestInfoTab final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void shows_sections();
    void scrolls_when_small();
};

void TestInfoTab::cleanup() {
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Every section in its own box, in order, its body shown as written: the text itself has one
// source, and the titles are the design's.
void TestInfoTab::shows_sections() {
    InfoTab tab;
    const auto* scroll = tab.findChild<QScrollArea*>();
    QVERIFY(scroll);
    const QList<QGroupBox*> boxes = scroll->widget()->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    const QList<quenvale::AboutSection> sections = quenvale::about_sections();
    QStringList titles;
    for (const quenvale::AboutSection& section : sections)
        titles.append(section.title);
    QCOMPARE(titles, (QStringList{QStringLiteral("What is Steganography?"), QStringLiteral("Supported Methods"),
                                  QStringLiteral("Capacity Guide"), QStringLiteral("Tips")}));
    QCOMPARE(boxes.size(), sections.size());
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes.at(i)->title(), sections.at(i).title);
        const auto* label = boxes.at(i)->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), sections.at(i).lines.join(u'\n'));
        // Never read as markup, so line breaks and leading spaces survive.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->objectName(), QStringLiteral("sub_label"));
    }
}

void TestInfoTab::scrolls_when_small() {
    InfoTab tab;
    auto* scroll = tab.findChild<QScrollArea*>();
    QVERIFY(scroll->widgetResizable());
    QCOMPARE(scroll->frameShape(), QFrame::NoFrame);

    tab.resize(680, 300);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 0, 5000);
    // The content follows the width, so nothing scrolls sideways.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestInfoTab)
#include "tst_info_tab.moc"
