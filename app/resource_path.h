// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quenvale {

// The folder that holds the program's optional data files (icon.ico, icon.png, splash.png).
// By default it is the executable's folder; tests point it at a fixture folder. An empty
// folder restores the default.
void set_resource_dir(const QString& dir);

// Joins a file name to the resource folder. The file need not exist.
QString _resource_path(const QString& name);

} // namespace quenvale
