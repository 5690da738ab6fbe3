// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "crypto/key_cost.h"
#include "crypto/secret_bytes.h"
#include "status.h"

namespace quenvale {

// Argon2id (v1.3) over passphrase and a crypto_pwhash_SALTBYTES salt at cost, giving key_bytes
// bytes of key in guarded memory. Refuses a cost whose memory exceeds a quarter of the machine's.
// A stop request (cancel_requested()) ends the wait within a fraction of a second with CANCELLED:
// the derivation itself cannot be interrupted, so it runs on a thread of its own that holds its
// own copies of the passphrase and the key and frees them, wiped, when it ends.
Status derive_key(const SecretBytes& passphrase, const unsigned char* salt, KeyCost cost, qsizetype key_bytes,
                  SecretBytes* key);

// How many derivations this process has begun: what a costly step done too early shows as.
qint64 derivations_begun();

} // namespace quenvale
