// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quenvale {

// What stands at a path, links followed. A path that cannot be looked at counts as missing:
// opening it then gives the system's reason.
enum class PathKind { missing, regular, folder, other };

// Asked before a file is opened: opening a pipe waits for a writer, and a device never ends.
PathKind path_kind(const QString& path);

} // namespace quenvale
