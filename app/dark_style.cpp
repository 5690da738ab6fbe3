// SPDX-License-Identifier: GPL-3.0-or-later
#include "dark_style.h"

namespace quenvale {

const QString DARK_STYLE = QStringLiteral(R"(
QWidget {
    background-color: #1a1a1a;
    color: #e0e0e0;
    font-family: 'Courier New', Courier, monospace;
    font-size: 12px;
}
QMainWindow, QDialog {
    background-color: #1a1a1a;
}
QTabWidget::pane {
    border: 1px solid #3a3a3a;
    background-color: #1a1a1a;
}
QTabBar::tab {
    background-color: #2a2a2a;
    color: #888;
    padding: 8px 20px;
    border: 1px solid #3a3a3a;
    border-bottom: none;
    font-weight: bold;
    font-size: 12px;
    min-width: 120px;
}
QTabBar::tab:selected {
    background-color: #1a1a1a;
    color: #ffffff;
    border-top: 2px solid #cc0000;
}
QTabBar::tab:hover:!selected {
    background-color: #333;
    color: #ccc;
}
QPushButton {
    background-color: #2a2a2a;
    color: #e0e0e0;
    border: 1px solid #444;
    border-radius: 4px;
    padding: 8px 16px;
    font-weight: bold;
    font-size: 12px;
}
QPushButton:hover {
    background-color: #3a3a3a;
    border-color: #cc0000;
    color: #fff;
}
QPushButton:pressed {
    background-color: #cc0000;
    border-color: #ff0000;
    color: #fff;
}
QPushButton:disabled {
    background-color: #222;
    color: #555;
    border-color: #333;
}
QPushButton#primary_btn {
    background-color: #8b0000;
    border-color: #cc0000;
    color: #ffffff;
    font-size: 13px;
    padding: 10px 24px;
}
QPushButton#primary_btn:hover {
    background-color: #cc0000;
    border-color: #ff2222;
}
QPushButton#primary_btn:pressed {
    background-color: #ff0000;
}
QPushButton#primary_btn:disabled {
    background-color: #3a1a1a;
    color: #666;
    border-color: #4a2a2a;
}
QLineEdit {
    background-color: #111;
    color: #e0e0e0;
    border: 1px solid #444;
    border-radius: 3px;
    padding: 6px 8px;
    selection-background-color: #8b0000;
}
QLineEdit:focus {
    border-color: #cc0000;
}
QTextEdit {
    background-color: #111;
    color: #e0e0e0;
    border: 1px solid #444;
    border-radius: 3px;
    padding: 6px;
    selection-background-color: #8b0000;
}
QTextEdit:focus {
    border-color: #cc0000;
}
QProgressBar {
    background-color: #111;
    border: 1px solid #444;
    border-radius: 3px;
    text-align: center;
    color: #fff;
    height: 18px;
}
QProgressBar::chunk {
    background-color: #8b0000;
    border-radius: 2px;
}
QGroupBox {
    border: 1px solid #3a3a3a;
    border-radius: 4px;
    margin-top: 12px;
    padding-top: 8px;
    color: #aaa;
    font-weight: bold;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 10px;
    color: #cc0000;
}
QStatusBar {
    background-color: #111;
    color: #888;
    border-top: 1px solid #333;
    font-size: 11px;
}
QLabel#header_label {
    color: #ffffff;
    font-size: 22px;
    font-weight: bold;
    letter-spacing: 2px;
}
QLabel#sub_label {
    color: #888;
    font-size: 11px;
}
QLabel#info_label {
    color: #cc0000;
    font-size: 11px;
    font-style: italic;
}
QScrollBar:vertical {
    background-color: #111;
    width: 10px;
    border: none;
}
QScrollBar::handle:vertical {
    background-color: #444;
    border-radius: 5px;
    min-height: 20px;
}
QScrollBar::handle:vertical:hover {
    background-color: #8b0000;
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    height: 0px;
}
QScrollBar:horizontal {
    background-color: #111;
    height: 10px;
    border: none;
}
QScrollBar::handle:horizontal {
    background-color: #444;
    border-radius: 5px;
}
QScrollBar::handle:horizontal:hover {
    background-color: #8b0000;
}
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {
    width: 0px;
}
QComboBox {
    background-color: #111;
    color: #e0e0e0;
    border: 1px solid #444;
    border-radius: 3px;
    padding: 5px 8px;
}
QComboBox:focus {
    border-color: #cc0000;
}
QComboBox::drop-down {
    border: none;
    width: 20px;
}
QComboBox QAbstractItemView {
    background-color: #1a1a1a;
    color: #e0e0e0;
    border: 1px solid #444;
    selection-background-color: #8b0000;
}
QCheckBox {
    color: #ccc;
    spacing: 6px;
}
QCheckBox::indicator {
    width: 14px;
    height: 14px;
    border: 1px solid #555;
    background-color: #111;
    border-radius: 2px;
}
QCheckBox::indicator:checked {
    background-color: #8b0000;
    border-color: #cc0000;
}
)");

} // namespace quenvale
