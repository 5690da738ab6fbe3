// SPDX-License-Identifier: GPL-3.0-or-later
#include "group_thousands.h"

namespace quenvale {

QString group_thousands(qint64 value) {
    const QString digits = QString::number(value);
    const qsizetype sign = value < 0 ? 1 : 0;
    QString out = digits;
    for (qsizetype pos = digits.size() - 3; pos > sign; pos -= 3)
        out.insert(pos, u',');
    return out;
}

} // namespace quenvale
