// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quenvale {

// The modal boxes and file dialogs the screens raise. Everything goes through the
// installed instance, so a test can answer them in advance instead of blocking.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;

    // A question answered with one of answers or with Cancel. Returns the index of the chosen
    // answer, or -1 for Cancel (also Escape or closing the box).
    virtual int choose(QWidget* parent, const QString& title, const QString& text, const QStringList& answers) = 0;

    // An empty result means the user cancelled.
    virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) = 0;
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) = 0;
};

// The installed instance; the toolkit's own boxes and dialogs unless replaced.
Dialogs& dialogs();

// Installs replacement (not owned), or the toolkit's own again for nullptr.
void set_dialogs(Dialogs* replacement);

} // namespace quenvale
