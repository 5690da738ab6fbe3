// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hiding/hidden_keys.h"
#include "status.h"

#include <QByteArray>
#include <QString>

namespace quenvale {

// The check of a hidden message just written to readable, which is to be named written: the
// attempts a decode of written makes, in its order and with its readers, with the writer's keys
// and salt in place of the passphrase, so nothing is derived again. Fails, and so nothing is
// replaced, unless that decode would show message (UTF-8).
Status hidden_read_back(const QString& readable, const QString& written, const QByteArray& message,
                        const HiddenKeys& keys, const unsigned char* salt);

} // namespace quenvale
