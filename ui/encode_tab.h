#pragma once

#include "job_runner.h"

#include <QWidget>

class FilePickerRow;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The hiding screen: carrier, message and output, with live capacity and method
// labels; the run itself goes to a Worker.
class EncodeTab final : public QWidget {
    Q_OBJECT

public:
    explicit EncodeTab(QWidget* parent = nullptr);

    // Blocks until this tab's jobs have ended; their output is then complete.
    void wait_for_job();

    FilePickerRow* carrier_picker = nullptr;
    QLabel* capacity_label = nullptr;
    QLabel* method_label = nullptr;
    QTextEdit* msg_edit = nullptr;
    QLabel* char_label = nullptr;
    FilePickerRow* output_picker = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* encode_btn = nullptr;

signals:
    void status_msg(const QString& text, int timeout_ms);

private:
    void _build_ui();
    void _on_carrier_changed(const QString& path);
    void _on_msg_changed();
    void _run_encode();
    void _encode_done(bool ok, const QString& text);

    // Destroyed before the widget base deletes the children, the jobs among them, so that it
    // can wait for a running one first.
    quenvale::JobRunner _jobs{this};
};
