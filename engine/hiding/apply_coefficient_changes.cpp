// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/apply_coefficient_changes.h"

#include "hiding/usable_coefficients.h"

namespace quenvale {

void apply_coefficient_changes(JpegCoefficients* coefficients, const HiddenChanges& changes) {
    UsableCursor cursor(*coefficients);
    quint64 walked = 0;
    for (const quint64 change : changes) {
        const quint64 target = change >> 1;
        for (; walked <= target; ++walked)
            cursor.next();
        qint16& value = cursor.value();
        value = qint16(value + ((change & 1) ? 1 : -1));
    }
}

} // namespace quenvale
