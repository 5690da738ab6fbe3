// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/open_found_message.h"

#include "crypto/protected_message.h"

namespace quenvale {

StegoResult open_found_message(const StegoResult& found, const SecretBytes& passphrase) {
    if (!found.ok || !is_protected_message(found.text))
        return found;
    if (passphrase.empty())
        return {false, PASSPHRASE_NEEDED};
    QString message;
    if (Status status = open_protected_message(found.text, passphrase, &message); !status.ok())
        return {false, status.error()};
    return {true, message};
}

} // namespace quenvale
