// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_point_count.h"

namespace quenvale {

qsizetype code_point_count(QStringView text) {
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

} // namespace quenvale
