// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/renamed_output.h"

#include <QDir>
#include <QFileInfo>

namespace quenvale {

Status refuse_renamed_over_existing(const QString& requested, const QString& written) {
    if (written == requested)
        return {};
    const QFileInfo target(written);
    // A dangling link counts too: writing there would replace the link.
    if (!target.exists() && !target.isSymLink())
        return {};
    const QString asked = QDir::toNativeSeparators(requested);
    const QString real = QDir::toNativeSeparators(written);
    return QStringLiteral("Nothing was written: the output %1 would be saved as %2, and %2 already exists. "
                          "To replace it, give %2 as the output.")
        .arg(asked, real);
}

} // namespace quenvale
