// SPDX-License-Identifier: GPL-3.0-or-later
#include "proposed_output.h"

#include "file_extension.h"
#include "methods/written_output_path.h"
#include "passphrase/hidden_output_path.h"

#include <QDir>

namespace quenvale {

QString proposed_output(const QString& carrier, bool passphrase) {
    const QString stem = file_stem(carrier);
    const QString ext = file_extension(carrier);
    // The carrier's folder part as written, its separator included; empty for a bare name.
    const QString folder = carrier.left(carrier.size() - stem.size() - ext.size());
    const QString requested = folder + stem + QStringLiteral("_steg") + ext;
    return QDir::toNativeSeparators(passphrase ? hidden_output_path(carrier, requested)
                                               : written_output_path(carrier, requested));
}

} // namespace quenvale
