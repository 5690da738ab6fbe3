// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"
#include "stego_engine.h"

namespace quenvale {

// What a hiding run that wrote its steg file at path reports: the failure as it came, or
// 100 % and the path.
StegoResult hiding_result(const Status& written, const QString& path, const ProgressCallback& progress_cb);

} // namespace quenvale
