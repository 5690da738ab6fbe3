// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArrayView>

namespace quenvale {

// Writes to standard output; the reason of a failed write (a full disk, /dev/full) comes back.
Status write_stdout(QByteArrayView bytes);

// Flushes and closes standard output, where a late write failure shows at last. Nothing may be
// written to it afterwards.
Status close_stdout();

} // namespace quenvale
