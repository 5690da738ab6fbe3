// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/apply_coefficient_changes.h"

#include "hiding/usable_coefficients.h"

namespace quenvale {

void apply_coefficient_changes(JpegCoefficients* coefficients, const HiddenChanges& changes) {
    UsableCursor cursor(*coefficients);
    qint64 walked = 0;
    for (const quint64 change : changes) {
        const qint64 target = qint64(change >> 1);
        walked += cursor.walk(target + 1 - walked, [](qint16&) {});
        qint16& value = cursor.value();
        value = qint16(value + ((change & 1) ? 1 : -1));
    }
}

} // namespace quenvale
