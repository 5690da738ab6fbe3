// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cancellation.h"

namespace quenvale {

// Turns SIGINT, SIGTERM and SIGHUP into a request to stop: the handler only raises a flag and
// keeps the first signal's number. Without SA_RESTART a blocked read returns with EINTR, so a
// read waiting for the message notices at once; the engine notices at its next row or buffer.
void cancel_on_signals();

// The flag the handlers raise, for the engine's operations to watch.
const CancelFlag* signal_cancel_flag();

bool stopped_by_signal();

// The exit status of a run stopped by a signal: 128 + the signal's number.
int signal_exit_status();

} // namespace quenvale
