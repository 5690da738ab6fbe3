// SPDX-License-Identifier: GPL-3.0-or-later
#include "cancel_on_signals.h"

#include <QtGlobal>

#include <csignal>

namespace quenvale {

namespace {

CancelFlag CANCEL{false};
std::atomic<int> SIGNAL_NUMBER{0};

// Only lock-free atomics may be touched in a signal handler.
static_assert(CancelFlag::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void on_cancelling_signal(int number) {
    int none = 0;
    SIGNAL_NUMBER.compare_exchange_strong(none, number);
    CANCEL.store(true);
}

} // namespace

#ifdef Q_OS_UNIX

void cancel_on_signals() {
    struct sigaction action {};
    action.sa_handler = on_cancelling_signal;
    sigfillset(&action.sa_mask);
    // No SA_RESTART: a read waiting for the message must return and see the flag.
    action.sa_flags = 0;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored from the start stays ignored, as nohup and background jobs expect.
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
}

#else

void cancel_on_signals() {
    for (const int number : {SIGINT, SIGTERM}) {
        if (std::signal(number, on_cancelling_signal) == SIG_IGN)
            std::signal(number, SIG_IGN);
    }
}

#endif

const CancelFlag* signal_cancel_flag() {
    return &CANCEL;
}

bool stopped_by_signal() {
    return CANCEL.load();
}

int signal_exit_status() {
    return 128 + SIGNAL_NUMBER.load();
}

} // namespace quenvale
