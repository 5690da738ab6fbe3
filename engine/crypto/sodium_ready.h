// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quenvale {

// Initialises libsodium once for the process; false when it cannot work (no source of
// randomness), in which case nothing may be encrypted.
bool sodium_ready();

} // namespace quenvale
