// SPDX-License-Identifier: GPL-3.0-or-later
#include "proposed_output.h"

#include "file_extension.h"
#include "methods/written_output_path.h"

#include <QDir>

namespace quenvale {

QString proposed_output(const QString& carrier) {
    const QString stem = file_stem(carrier);
    const QString ext = file_extension(carrier);
    // The carrier's folder part as written, its separator included; empty for a bare name.
    const QString folder = carrier.left(carrier.size() - stem.size() - ext.size());
    return QDir::toNativeSeparators(written_output_path(carrier, folder + stem + QStringLiteral("_steg") + ext));
}

} // namespace quenvale
