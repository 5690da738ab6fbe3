// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "worker.h"

#include <QProgressBar>
#include <QString>

namespace quenvale {

// Starts a screen's background jobs and waits for them. Held as a member of the screen, it is
// destroyed before the screen's children, so no job's thread is destroyed while it runs.
class JobRunner final {
public:
    explicit JobRunner(const QObject* owner) : _owner(owner) {}
    ~JobRunner() { wait(); }
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Starts job, a child of the owner: bar follows its progress and done receives its result
    // pair on the owner's thread. Only the end of the job's thread frees the job; a newer job
    // or its result does not.
    template <typename Owner>
    void start(Worker* job, QProgressBar* bar, Owner* owner, void (Owner::*done)(bool, const QString&)) {
        QObject::connect(job, &Worker::progress, bar, &QProgressBar::setValue, Qt::QueuedConnection);
        QObject::connect(job, &Worker::finished, owner, done, Qt::QueuedConnection);
        QObject::connect(job, &QThread::finished, job, &QObject::deleteLater);
        job->start();
    }

    // Blocks until every job of the owner has ended, including an earlier one that reported
    // its result and is still winding down.
    void wait() const;

    // True while a job of the owner is still running.
    bool running() const;

    // Asks every running job of the owner to stop.
    void stop() const;

    // Lets go of every job of the owner: it no longer belongs to the owner, is not waited for,
    // and deletes itself when its thread ends. For a job that did not answer a stop in time.
    void release() const;

private:
    const QObject* _owner;
};

} // namespace quenvale
