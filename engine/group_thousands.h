// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quenvale {

// Decimal digits with "," between groups of three, whatever the locale.
QString group_thousands(qint64 value);

} // namespace quenvale
