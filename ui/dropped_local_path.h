// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMimeData;

namespace quenvale {

// The first local file among the dragged items, or an empty text: what a file manager's drag
// hands over. Remote addresses and plain text are not files to open.
QString dropped_local_path(const QMimeData* mime);

} // namespace quenvale
