// SPDX-License-Identifier: GPL-3.0-or-later
#include "has_image_lib.h"
#include "main_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// What a screen reader hears for one node of the window's accessibility tree.
struct Node {
    QAccessible::Role role;
    QString name;
    QString description;
    QObject* object;
};

void collect(QAccessibleInterface* node, QList<Node>* nodes) {
    nodes->append({node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description), node->object()});
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i))
            collect(child, nodes);
    }
}

// The window's own fields, buttons and bars; the tab bar's scroll arrows and the scroll areas'
// bars come from Qt.
bool is_own_control(const QObject* object) {
    if (object == nullptr || qobject_cast<const QTabBar*>(object->parent()) != nullptr)
        return false;
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
           qobject_cast<const QAbstractButton*>(object) || qobject_cast<const QProgressBar*>(object);
}

// Pictographs such as the tabs' and buttons' symbols, which screen readers spell out or skip.
bool has_pictograph(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Symbol_Other || c == U'ℹ')
            return true;
    }
    return false;
}

} // namespace

class TestAccessibility final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controls_say_what_they_are_for();
    void names_carry_no_pictographs();
    void named_controls_data();
    void named_controls();

private:
    QTemporaryDir _settings_dir;
    QList<Node> _nodes;
    std::unique_ptr<MainWindow> _window;
};

void TestAccessibility::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_settings_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _settings_dir.path());
}

// The header's warning shows only without image support, so the window is built that way; the
// progress bars are hidden while idle and still in the tree.
void TestAccessibility::init() {
    const quenvale::ImageLibOverride missing(false);
    _window = std::make_unique<MainWindow>();
    _nodes.clear();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(_window.get());
    QVERIFY(root);
    collect(root, &_nodes);
}

void TestAccessibility::cleanup() {
    _window.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Each field, button and bar has a name of its own and a description; no two share a name.
void TestAccessibility::controls_say_what_they_are_for() {
    QStringList names;
    for (const Node& node : std::as_const(_nodes)) {
        if (!is_own_control(node.object))
            continue;
        QVERIFY2(!node.name.isEmpty(), node.object->metaObject()->className());
        QVERIFY2(!node.description.isEmpty(), qPrintable(node.name));
        QVERIFY2(!names.contains(node.name), qPrintable(node.name));
        names.append(node.name);
    }
}

void TestAccessibility::names_carry_no_pictographs() {
    for (const Node& node : std::as_const(_nodes))
        QVERIFY2(!has_pictograph(node.name), qPrintable(node.name));
}

void TestAccessibility::named_controls_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    const auto row = [](QAccessible::Role role, const char* name) {
        QTest::newRow(name) << int(role) << QString::fromUtf8(name);
    };
    row(QAccessible::EditableText, "Carrier file");
    row(QAccessible::PushButton, "Choose the carrier file");
    row(QAccessible::EditableText, "Secret message");
    row(QAccessible::EditableText, "Output file");
    row(QAccessible::PushButton, "Choose the output file");
    row(QAccessible::ProgressBar, "Encoding progress");
    row(QAccessible::PushButton, "Encode message");
    row(QAccessible::EditableText, "Steg file");
    row(QAccessible::PushButton, "Choose the steg file");
    row(QAccessible::ProgressBar, "Decoding progress");
    row(QAccessible::PushButton, "Decode message");
    row(QAccessible::EditableText, "Extracted message");
    row(QAccessible::PushButton, "Copy to Clipboard");
    row(QAccessible::PushButton, "Clear");
    row(QAccessible::PageTab, "Encode");
    row(QAccessible::PageTab, "Decode");
    row(QAccessible::PageTab, "About");
    row(QAccessible::StaticText, "Note: JPEG and GIF carriers will be saved as PNG to preserve LSB data.");
    row(QAccessible::StaticText, "Warning: Qt image plugins not installed — image steg disabled");
}

void TestAccessibility::named_controls() {
    QFETCH(int, role);
    QFETCH(QString, name);
    const bool found = std::any_of(_nodes.cbegin(), _nodes.cend(), [&](const Node& node) {
        return node.role == QAccessible::Role(role) && node.name == name;
    });
    QVERIFY(found);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
