// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/sodium_ready.h"

#include <sodium.h>

namespace quenvale {

bool sodium_ready() {
    // Thread-safe once: the first call may come from a job's thread.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace quenvale
