// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>

namespace quenvale {

// Set from another thread, or from a signal handler, to ask a running job to stop.
using CancelFlag = std::atomic<bool>;

// What a stopped job reports.
inline const QString CANCELLED = QStringLiteral("Cancelled: nothing was written.");

// For its lifetime, makes flag the one that cancel_requested() on this thread looks at, so
// the loops and the write helper deep inside a job can stop without every signature carrying it.
class CancelScope final {
public:
    explicit CancelScope(const CancelFlag* flag);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    const CancelFlag* _previous;
};

// True once the job running on this thread has been asked to stop.
bool cancel_requested();

} // namespace quenvale
