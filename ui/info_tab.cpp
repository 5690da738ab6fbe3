// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_tab.h"

#include "about_sections.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

InfoTab::InfoTab(QWidget* parent) : QWidget(parent) {
    _build_ui();
}

void InfoTab::_build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setSpacing(12);
    for (const quenvale::AboutSection& section : quenvale::about_sections()) {
        auto* box = new QGroupBox(section.title, content);
        auto* box_layout = new QVBoxLayout(box);
        // Plain text keeps the bodies' line breaks and indentation and never reads them as markup.
        auto* body = new QLabel(section.lines.join(u'\n'), box);
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setObjectName(QStringLiteral("sub_label"));
        box_layout->addWidget(body);
        content_layout->addWidget(box);
    }
    // Beside the help on the methods, what the optional passphrase of the Encode tab adds.
    auto* passphrase_note = new QLabel(tr("A passphrase encrypts the message before it is hidden: without it "
                                          "nobody can read the message or change it unnoticed, though anyone who "
                                          "looks can still see that something is hidden."),
                                       content);
    passphrase_note->setTextFormat(Qt::PlainText);
    passphrase_note->setWordWrap(true);
    passphrase_note->setObjectName(QStringLiteral("info_label"));
    content_layout->addWidget(passphrase_note);
    content_layout->addStretch();
    scroll->setWidget(content);
}
