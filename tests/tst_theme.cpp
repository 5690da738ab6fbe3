// SPDX-License-Identifier: GPL-3.0-or-later
#include "dark_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>

namespace {

// Renders a shown widget the way the screen would show it.
QImage render(QWidget& widget) {
    // A widget must be shown before it has its final size and style. If the window never appears,
    // the null image tells the caller, which checks for it, as QVERIFY cannot be used in a
    // function that returns a value.
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        return {};
    }
    // RGB32 has no alpha channel, so the pixels compare equal to the opaque colours in the tests.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Checks the application's style sheet by its effect: buttons and tabs are rendered to an image
// and single pixels compared, while scroll bars are asked for the geometry of their arrows. The
// sheet is set once, before the first test, and applies to each widget created afterwards.
class TestTheme final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void button_background_data();
    void button_background();
    void selected_tab_is_marked();
    void scroll_bars_have_no_arrows();
};

void TestTheme::initTestCase() {
    qApp->setStyleSheet(quenvale::DARK_STYLE);
}

// Runs after each test. The widgets are local variables and are gone by then, so one still listed
// here has leaked and could disturb later tests.
void TestTheme::cleanup() {
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestTheme::button_background_data() {
    QTest::addColumn<QString>("object_name");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("background");

    // The object name is what the style sheet tells buttons apart by; an empty name gives the
    // ordinary look.
    const QString primary = QStringLiteral("primary_btn");
    QTest::newRow("primary") << primary << true << QColor(0x8b, 0x00, 0x00);
    QTest::newRow("primary, disabled") << primary << false << QColor(0x3a, 0x1a, 0x1a);
    QTest::newRow("ordinary") << QString() << true << QColor(0x2a, 0x2a, 0x2a);
    QTest::newRow("ordinary, disabled") << QString() << false << QColor(0x22, 0x22, 0x22);
}

void TestTheme::button_background() {
    QFETCH(QString, object_name);
    QFETCH(bool, enabled);
    QFETCH(QColor, background);

    QPushButton button(QStringLiteral("Encode"));
    button.setObjectName(object_name);
    button.setEnabled(enabled);
    const QImage image = render(button);
    QVERIFY(!image.isNull());

    // Inside the border and the horizontal padding, clear of the centred caption.
    const int middle = image.height() / 2;
    // Both points lie six pixels in from their edge: in an image 100 wide, x is 6 and 93.
    QCOMPARE(image.pixelColor(6, middle), background);
    QCOMPARE(image.pixelColor(image.width() - 7, middle), background);
}

void TestTheme::selected_tab_is_marked() {
    QTabBar bar;
    bar.addTab(QStringLiteral("Selected"));
    bar.addTab(QStringLiteral("Other"));
    bar.setCurrentIndex(0);
    const QImage image = render(bar);
    QVERIFY(!image.isNull());

    const QRect selected = bar.tabRect(0);
    const QRect other = bar.tabRect(1);
    // Within the left padding, away from the border's corners and the caption.
    const int x_selected = selected.left() + 10;
    const int x_other = other.left() + 10;

    QCOMPARE(image.pixelColor(x_selected, selected.top()), QColor(0xcc, 0x00, 0x00));
    // The second row down has the accent colour too, so the selected tab's top border is at least
    // two pixels thick.
    QCOMPARE(image.pixelColor(x_selected, selected.top() + 1), QColor(0xcc, 0x00, 0x00));
    QCOMPARE(image.pixelColor(x_selected, selected.center().y()), QColor(0x1a, 0x1a, 0x1a));

    QCOMPARE(image.pixelColor(x_other, other.top()), QColor(0x3a, 0x3a, 0x3a));
    QCOMPARE(image.pixelColor(x_other, other.center().y()), QColor(0x2a, 0x2a, 0x2a));

    // Caption colours: white on the selected tab only, grey on the other.
    const auto has_pixel = [&image](const QRect& area, const QColor& colour) {
        // The scan skips the top two rows and the outer columns, where the borders are. It looks
        // for an exact match, so one fully covered pixel of a letter is enough, and blended edge
        // pixels do not count.
        for (int y = area.top() + 2; y <= area.bottom(); ++y) {
            for (int x = area.left() + 1; x < area.right(); ++x) {
                if (image.pixelColor(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    QVERIFY(has_pixel(selected, Qt::white));
    QVERIFY(!has_pixel(other, Qt::white));
    QVERIFY(has_pixel(other, QColor(0x88, 0x88, 0x88)));
}

void TestTheme::scroll_bars_have_no_arrows() {
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        QScrollBar bar(orientation);
        bar.setRange(0, 100);
        bar.resize(orientation == Qt::Vertical ? QSize(10, 200) : QSize(200, 10));
        // The bar is never shown, so the style sheet has to be applied by hand before the geometry
        // is asked for.
        bar.ensurePolished();

        QStyleOptionSlider option;
        // initFrom() fills in only what widgets have in common; the range, page step and
        // orientation must be copied separately.
        option.initFrom(&bar);
        option.orientation = orientation;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.pageStep = bar.pageStep();
        for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
            // An empty rectangle means that the style gives the arrow no room; otherwise the
            // message shows its size.
            const QRect rect = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar);
            QVERIFY2(rect.isEmpty(), qPrintable(QStringLiteral("%1 x %2").arg(rect.width()).arg(rect.height())));
        }
    }
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
