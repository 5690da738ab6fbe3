// SPDX-License-Identifier: GPL-3.0-or-later
#include "encode_tab.h"

#include "file_drop_pass_through.h"
#include "file_picker_row.h"
#include "passphrase_fields.h"
#include "scrolling_page.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

EncodeTab::EncodeTab(QWidget* parent) : JobTab(parent) {
    _build_ui();
}

void EncodeTab::_build_ui() {
    auto* layout = new QVBoxLayout(quenvale::scrolling_page(this));
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* carrier_box = new QGroupBox(tr("Carrier File  (the host)"), this);
    auto* carrier_layout = new QVBoxLayout(carrier_box);
    carrier_picker = new FilePickerRow(tr("Select file to hide message in…"), false, tr("All Files (*)"), carrier_box);
    capacity_label = new QLabel(tr("Capacity: —"), carrier_box);
    capacity_label->setObjectName(QStringLiteral("info_label"));
    method_label = new QLabel(tr("Method: —"), carrier_box);
    method_label->setObjectName(QStringLiteral("sub_label"));
    carrier_picker->set_accessible_texts(tr("Carrier file"), tr("Path of the file the message is hidden in"),
                                         tr("Choose the carrier file"),
                                         tr("Opens a file dialog to choose the carrier file"));
    carrier_layout->addWidget(carrier_picker);
    carrier_layout->addWidget(capacity_label);
    carrier_layout->addWidget(method_label);
    layout->addWidget(carrier_box);

    auto* message_box = new QGroupBox(tr("Secret Message"), this);
    auto* message_layout = new QVBoxLayout(message_box);
    msg_edit = new QTextEdit(message_box);
    msg_edit->setPlaceholderText(tr("Type your secret message here…"));
    msg_edit->setMinimumHeight(100);
    msg_edit->setAccessibleName(tr("Secret message"));
    msg_edit->setAccessibleDescription(tr("The text to hide in the carrier file"));
    // Its minimum is what it asks for; any height beyond that comes from a larger window.
    msg_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // Formatting pasted from a web page or a word processor is no part of the message.
    msg_edit->setAcceptRichText(false);
    // Tab walks on to the output field like everywhere else; Ctrl+I still types a tab.
    msg_edit->setTabChangesFocus(true);
    auto* insert_tab = new QAction(msg_edit);
    insert_tab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    insert_tab->setShortcutContext(Qt::WidgetShortcut);
    msg_edit->addAction(insert_tab);
    connect(insert_tab, &QAction::triggered, msg_edit, [this] { msg_edit->insertPlainText(QStringLiteral("\t")); });
    // A file dragged from a file manager is a carrier for the window, not an address to type into the message.
    msg_edit->viewport()->installEventFilter(new quenvale::FileDropPassThrough(msg_edit));
    char_label = new QLabel(tr("%1 chars / %2 bytes").arg(0).arg(0), message_box);
    char_label->setObjectName(QStringLiteral("sub_label"));
    passphrase_fields = new PassphraseFields(true, message_box);
    message_layout->addWidget(msg_edit, 1);
    message_layout->addWidget(char_label);
    message_layout->addWidget(passphrase_fields);
    hidden_note = new QLabel(message_box);
    hidden_note->setObjectName(QStringLiteral("info_label"));
    hidden_note->setWordWrap(true);
    hidden_note->hide();
    message_layout->addWidget(hidden_note);
    // The message editor takes the height a larger window gives.
    layout->addWidget(message_box, 1);

    auto* output_box = new QGroupBox(tr("Output File"), this);
    auto* output_layout = new QVBoxLayout(output_box);
    output_picker = new FilePickerRow(tr("Where to save the steg file…"), true, tr("All Files (*)"), output_box);
    output_note = new QLabel(output_box);
    output_note->setWordWrap(true);
    output_note->setObjectName(QStringLiteral("info_label"));
    _show_output_note();
    output_picker->set_accessible_texts(tr("Output file"), tr("Path where the file with the hidden message is saved"),
                                        tr("Choose the output file"),
                                        tr("Opens a file dialog to choose where the output file is saved"));
    output_layout->addWidget(output_picker);
    output_layout->addWidget(output_note);
    layout->addWidget(output_box);

    encode_btn = new QPushButton(tr("⚡  ENCODE MESSAGE"), this);
    encode_btn->setAccessibleName(tr("Encode message"));
    encode_btn->setAccessibleDescription(tr("Hides the message in the carrier file and saves the output file"));
    _add_job_controls(layout, encode_btn, tr("Encoding progress"), tr("How far hiding the message has got"));
    layout->addStretch();

    connect(carrier_picker->path_edit, &QLineEdit::textChanged, this, &EncodeTab::_on_carrier_changed);
    connect(msg_edit, &QTextEdit::textChanged, this, &EncodeTab::_on_msg_changed);
    connect(passphrase_fields, &PassphraseFields::changed, this, &EncodeTab::_on_passphrase_changed);
    connect(encode_btn, &QPushButton::clicked, this, &EncodeTab::_run_encode);
}
