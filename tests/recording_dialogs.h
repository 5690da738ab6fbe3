// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs.h"

#include <QList>
#include <QString>

// Stands in for the toolkit's modal boxes and file dialogs while it lives: records each
// call, answers file dialogs with `answer` (empty = the user cancelled) and questions with
// `choice` (-1 = Cancel).
class RecordingDialogs final : public quenvale::Dialogs {
public:
    struct Call {
        QString kind;
        QString title;
        QString text; // a box's message, or a file dialog's start folder
        QString filter;
    };

    RecordingDialogs() { quenvale::set_dialogs(this); }
    ~RecordingDialogs() override { quenvale::set_dialogs(nullptr); }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    void information(QWidget*, const QString& title, const QString& text) override {
        calls.append({QStringLiteral("information"), title, text, {}});
    }
    void warning(QWidget*, const QString& title, const QString& text) override {
        calls.append({QStringLiteral("warning"), title, text, {}});
    }
    void critical(QWidget*, const QString& title, const QString& text) override {
        calls.append({QStringLiteral("critical"), title, text, {}});
    }
    int choose(QWidget*, const QString& title, const QString& text, const QStringList& answers) override {
        calls.append({QStringLiteral("choose"), title, text, answers.join(u'|')});
        return choice;
    }
    QString open_file_name(QWidget*, const QString& caption, const QString& dir, const QString& filter) override {
        calls.append({QStringLiteral("open"), caption, dir, filter});
        return answer;
    }
    QString save_file_name(QWidget*, const QString& caption, const QString& dir, const QString& filter) override {
        calls.append({QStringLiteral("save"), caption, dir, filter});
        return answer;
    }

    QList<Call> calls;
    QString answer;
    int choice = -1;
};
