// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "job_tab.h"

class FilePickerRow;
class PassphraseFields;
class QLabel;
class QPushButton;
class QTextEdit;

// The extraction screen: a steg file in, the hidden message out in a read-only
// field that can be copied; the run itself goes to a Worker.
class DecodeTab final : public JobTab {
    Q_OBJECT

public:
    explicit DecodeTab(QWidget* parent = nullptr);

    FilePickerRow* steg_picker = nullptr;
    QLabel* method_label = nullptr;
    PassphraseFields* passphrase_fields = nullptr;
    QPushButton* decode_btn = nullptr;
    QTextEdit* result_edit = nullptr;
    QPushButton* copy_btn = nullptr;
    QPushButton* clear_btn = nullptr;

private:
    void _build_ui();
    void _on_steg_changed(const QString& path);
    void _run_decode();
    void _decode_done(bool ok, const QString& text);
    void _copy_result();
    void _clear_result();
};
