// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "worker.h"

#include <QSemaphore>

#include <atomic>

// Holds a running job inside its first progress report, on its own thread, the way a blocked
// read would hold it, until released. The hold gives up after 20 s, so that a close that waits
// for the job fails the test instead of hanging it.
class HeldJob final {
public:
    explicit HeldJob(Worker* job) {
        QObject::connect(
            job, &Worker::progress, job,
            [this](int) {
                if (!_once.exchange(true)) {
                    _held.release();
                    _hold.tryAcquire(1, 20000);
                }
            },
            Qt::DirectConnection);
    }
    HeldJob(const HeldJob&) = delete;
    HeldJob& operator=(const HeldJob&) = delete;

    // True once the job is held.
    bool wait_until_held() { return _held.tryAcquire(1, 30000); }
    void release() { _hold.release(); }

private:
    QSemaphore _held;
    QSemaphore _hold;
    std::atomic<bool> _once{false};
};
