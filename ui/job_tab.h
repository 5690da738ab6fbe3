// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "job_runner.h"
#include "worker.h"

#include <QPointer>
#include <QWidget>

class QProgressBar;
class QPushButton;
class QVBoxLayout;

// What the Encode and Decode tabs share: one background job at a time, its status texts, and
// the controls the main window uses to stop or release jobs while it closes.
class JobTab : public QWidget {
    Q_OBJECT

public:
    // Blocks until this tab's jobs have ended; an encode's output is then complete.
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

    // Follows the running job; hidden while none runs.
    QProgressBar* progress = nullptr;

    // The latest job, until it deletes itself after its thread has ended.
    QPointer<Worker> _worker;

signals:
    void status_msg(const QString& text, int timeout_ms);
    // A job's thread has ended; its result has been delivered before.
    void job_ended();

protected:
    explicit JobTab(QWidget* parent) : QWidget(parent) {}

    // Adds the progress bar, hidden, and below it the tab's primary button centred in its row.
    void _add_job_controls(QVBoxLayout* layout, QPushButton* action, const QString& progress_name,
                           const QString& progress_description);

    // Starts job as the tab's latest: the progress bar follows it and done receives its result
    // pair on the GUI thread.
    template <typename Tab> void _start_job(Worker* job, Tab* tab, void (Tab::*done)(bool, const QString&)) {
        _worker = job;
        connect(job, &QThread::finished, this, &JobTab::job_ended);
        _jobs.start(job, progress, tab, done);
    }

    bool _quiet = false;
    // The action button had the keyboard focus when the job started.
    bool _refocus = false;

private:
    // Destroyed before the widget base deletes the children, the jobs among them, so that it
    // can wait for a running one first.
    quenvale::JobRunner _jobs{this};
};
