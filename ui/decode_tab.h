// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "job_runner.h"
#include "worker.h"

#include <QPointer>
#include <QWidget>

class FilePickerRow;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The extraction screen: a steg file in, the hidden message out in a read-only
// field that can be copied; the run itself goes to a Worker.
class DecodeTab final : public QWidget {
    Q_OBJECT

public:
    explicit DecodeTab(QWidget* parent = nullptr);

    // Blocks until this tab's jobs have ended.
    void wait_for_job();

    // True while a job of this tab is running.
    bool job_running() const;
    // Asks a running job to stop; it ends without writing anything.
    void stop_job();
    // Lets go of a job that did not stop in time, so that closing the tab does not wait for it.
    void release_job();
    // While quiet, a job's result goes to the status bar only and raises no box: the window is
    // closing.
    void set_quiet(bool quiet);

    FilePickerRow* steg_picker = nullptr;
    QLabel* method_label = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* decode_btn = nullptr;
    QTextEdit* result_edit = nullptr;
    QPushButton* copy_btn = nullptr;
    QPushButton* clear_btn = nullptr;

    // The latest job, until it deletes itself after its thread has ended.
    QPointer<Worker> _worker;

signals:
    void status_msg(const QString& text, int timeout_ms);
    // A job's thread has ended; its result has been delivered before.
    void job_ended();

private:
    void _build_ui();
    void _on_steg_changed(const QString& path);
    void _run_decode();
    void _decode_done(bool ok, const QString& text);
    void _copy_result();
    void _clear_result();

    // Destroyed before the widget base deletes the children, the jobs among them, so that it
    // can wait for a running one first.
    quenvale::JobRunner _jobs{this};
    bool _quiet = false;
    // The action button had the keyboard focus when the job started.
    bool _refocus = false;
};
