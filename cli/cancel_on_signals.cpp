// SPDX-License-Identifier: GPL-3.0-or-later
#include "cancel_on_signals.h"

#include <thread>

namespace quenvale {

namespace {

CancelFlag CANCEL{false};
std::atomic<int> SIGNAL_NUMBER{0};

// Only lock-free atomics may be touched in a signal handler.
static_assert(CancelFlag::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

void request_stop(int signal_number) {
    int none = 0;
    SIGNAL_NUMBER.compare_exchange_strong(none, signal_number);
    CANCEL.store(true);
}

const CancelFlag* signal_cancel_flag() {
    return &CANCEL;
}

bool stopped_by_signal() {
    return CANCEL.load();
}

bool stop_arrives_within(std::chrono::milliseconds wait) {
    constexpr std::chrono::milliseconds STEP{10};
    for (std::chrono::milliseconds waited{0}; !stopped_by_signal() && waited < wait; waited += STEP)
        std::this_thread::sleep_for(STEP);
    return stopped_by_signal();
}

int signal_exit_status() {
    return 128 + SIGNAL_NUMBER.load();
}

} // namespace quenvale
