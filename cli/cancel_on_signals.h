// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cancellation.h"

#include <chrono>

namespace quenvale {

// Turns SIGINT, SIGTERM and SIGHUP into a request to stop: the handler only raises a flag and
// keeps the first signal's number. Without SA_RESTART a blocked read returns with EINTR, so a
// read waiting for the message notices at once; the engine notices at its next row or buffer.
// On Windows the console's Ctrl-C and Ctrl-Break count as SIGINT, and closing the console,
// logging off or shutting down as SIGHUP; the handler also cancels the read or write the main
// thread is waiting in, as EINTR does.
void cancel_on_signals();

// Raises the flag for the signal of this number; safe inside a signal handler.
void request_stop(int signal_number);

// The flag the handlers raise, for the engine's operations to watch.
const CancelFlag* signal_cancel_flag();

bool stopped_by_signal();

// True once the flag is raised, waiting at most for the given time. On Windows a console read
// that Ctrl-C ends can return before the handler, which runs on a thread of its own, has run.
bool stop_arrives_within(std::chrono::milliseconds wait);

// The exit status of a run stopped by a signal: 128 + the signal's number.
int signal_exit_status();

} // namespace quenvale
