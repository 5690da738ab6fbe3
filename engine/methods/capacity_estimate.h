// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QString>

namespace quenvale {

// The capacity estimate capacity_info shows, from the carrier's headers only, or why there is
// none: where the window shows Unknown, the companion tells the reason.
Status capacity_estimate(const QString& carrier, QString* estimate);

} // namespace quenvale
