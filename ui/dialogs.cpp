// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace quenvale {

namespace {

class SystemDialogs final : public Dialogs {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::critical(parent, title, text);
    }
    int choose(QWidget* parent, const QString& title, const QString& text, const QStringList& answers) override {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Cancel, parent);
        QList<QAbstractButton*> buttons;
        for (const QString& answer : answers)
            buttons.append(box.addButton(answer, QMessageBox::AcceptRole));
        if (!buttons.isEmpty())
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        box.exec();
        return static_cast<int>(buttons.indexOf(box.clickedButton()));
    }
    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
};

SystemDialogs system_dialogs;
Dialogs* installed = nullptr;

} // namespace

Dialogs& dialogs() {
    return installed ? *installed : system_dialogs;
}

void set_dialogs(Dialogs* replacement) {
    installed = replacement;
}

} // namespace quenvale
