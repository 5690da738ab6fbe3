// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrap_mode_for.h"

namespace quenvale {

namespace {

// White space at which a line may break: a no-break space joins its neighbours like a letter.
bool breaks(QChar c) {
    switch (c.unicode()) {
    case 0x00A0:
    case 0x2007:
    case 0x202F:
        return false;
    default:
        return c.isSpace();
    }
}

} // namespace

QTextOption::WrapMode wrap_mode_for(QStringView text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = breaks(c) ? 0 : run + 1;
        if (run > LONGEST_WORD)
            return QTextOption::WrapAnywhere;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace quenvale
