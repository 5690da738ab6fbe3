// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "crypto/secret_bytes.h"
#include "status.h"

namespace quenvale {

// Shows prompt on the terminal (not on standard output or error, which may be redirected) and
// reads one line into secret without echoing it, up to the line's end, which is left out. A line
// longer than secret is read to its end; *length then says secret.size(), so the caller sees it
// is too long. The terminal's settings come back as they were, also when a cancelling signal
// ends the wait. Fails when the process has no terminal.
Status read_terminal_secret(const char* prompt, SecretBytes* secret, qsizetype* length);

} // namespace quenvale
