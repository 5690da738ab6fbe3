// SPDX-License-Identifier: GPL-3.0-or-later
#include "cancel_on_signals.h"

#include <csignal>

namespace quenvale {

namespace {

void on_cancelling_signal(int number) {
    request_stop(number);
}

} // namespace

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

} // namespace quenvale
