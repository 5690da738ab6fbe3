// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "crypto/secret_bytes.h"
#include "status.h"

#include <QByteArray>
#include <QString>

namespace quenvale {

// How reading a passphrase went: a refused passphrase (empty, not UTF-8, too long, or two entries
// that differ) is the user's input to correct, a failure is a file or terminal that cannot be read.
struct PassphraseRead {
    enum class Outcome { read, refused, failed };
    Outcome outcome = Outcome::failed;
    QString reason;
};

// The first line of the file whose name is exactly these bytes (path names it in texts), without
// its line end. The bytes go straight into guarded memory.
PassphraseRead read_passphrase_file(const QByteArray& name, const QString& path, SecretBytes* passphrase);

// Asks on the terminal, without echo; twice when confirm is set, and the two must match. A
// cancelling signal ends the wait with the terminal as it was; the caller asks
// stopped_by_signal() first.
PassphraseRead ask_passphrase(bool confirm, SecretBytes* passphrase);

} // namespace quenvale
