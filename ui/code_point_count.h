// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace quenvale {

// Characters as the user sees them counted: code points, a surrogate pair being one.
qsizetype code_point_count(QStringView text);

} // namespace quenvale
