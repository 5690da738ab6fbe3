// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quenvale {

// A path's extension: taken from its last component with leading dots set aside,
// from the last remaining dot to the end ("name." gives "."; ".bashrc" has none).
QString file_extension(const QString& path);

// The last component without its extension.
QString file_stem(const QString& path);

// The path with its extension replaced by new_extension, or with it appended where there was none.
QString replace_extension(const QString& path, const QString& new_extension);

} // namespace quenvale
