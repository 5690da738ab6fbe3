// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArrayView>

namespace quenvale {

// Writes to standard output; the reason of a failed write (a full disk, /dev/full) comes back.
// A cancelling signal ends a write that waits on a full pipe; the caller asks stopped_by_signal().
Status write_stdout(QByteArrayView bytes);

// Writes to standard error, as far as it can be written.
void write_stderr(QByteArrayView bytes);

// Closes standard output, where a delayed write failure shows at last. Nothing may be written
// to it afterwards.
Status close_stdout();

} // namespace quenvale
