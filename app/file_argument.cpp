// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_argument.h"

namespace quenvale {

QString file_argument(const QStringList& arguments) {
    qsizetype at = 1;
    // "--" lets a name that begins with "-" through as it stands.
    if (at < arguments.size() && arguments.at(at) == u"--")
        ++at;
    return at < arguments.size() ? arguments.at(at) : QString();
}

} // namespace quenvale
