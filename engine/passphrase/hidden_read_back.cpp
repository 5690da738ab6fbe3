// SPDX-License-Identifier: GPL-3.0-or-later
#include "passphrase/hidden_read_back.h"

#include "passphrase/find_in_order.h"

namespace quenvale {

Status hidden_read_back(const QString& readable, const QString& written, const QByteArray& message,
                        const HiddenKeys& keys, const unsigned char* salt) {
    bool plain = false;
    const StegoResult found = find_in_order(readable, method_of(written), {nullptr, &keys, salt}, {}, &plain);
    // A frame that turns up by chance in the changed values would be shown in place of the message.
    if (plain)
        return QStringLiteral("The written file gives back another message than the one hidden, so nothing was "
                              "replaced.");
    if (!found.ok)
        return QStringLiteral("The written file did not give the message back (%1); nothing was replaced.")
            .arg(found.text);
    if (found.text.toUtf8() != message)
        return QStringLiteral("The written file did not give the message back; nothing was replaced.");
    return {};
}

} // namespace quenvale
