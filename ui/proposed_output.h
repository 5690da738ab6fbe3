// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quenvale {

// Where the steg file for carrier goes by default: beside it, named stem + "_steg" + the
// carrier's extension as written, then renamed as encoding would rename it (written_output_path,
// or hidden_output_path when a passphrase is given), so the path shown is the one that will be written.
QString proposed_output(const QString& carrier, bool passphrase);

} // namespace quenvale
