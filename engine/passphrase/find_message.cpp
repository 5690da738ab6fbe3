// SPDX-License-Identifier: GPL-3.0-or-later
#include "passphrase/find_message.h"

#include "cancellation.h"
#include "crypto/open_found_message.h"
#include "passphrase/find_in_order.h"
#include "passphrase/hidden_method.h"

namespace quenvale {

StegoResult find_message(const QString& steg_file, const SecretBytes& passphrase, const ProgressCallback& progress_cb,
                         const CancelFlag* cancel, bool* unprotected) {
    if (passphrase.empty() || !takes_hidden_form(steg_file))
        return open_found_message(StegoEngine::decode(steg_file, progress_cb, cancel), passphrase, unprotected);

    const CancelScope scope(cancel);
    bool plain = false;
    const StegoResult found = find_in_order(steg_file, method_of(steg_file), {&passphrase}, progress_cb, &plain);
    if (!plain)
        return cancel_requested() ? StegoResult{false, CANCELLED} : found;
    if (progress_cb)
        progress_cb(100);
    return open_found_message(found, passphrase, unprotected);
}

} // namespace quenvale
