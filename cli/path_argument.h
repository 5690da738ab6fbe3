// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>

namespace quenvale {

// The path that names exactly these bytes, read as UTF-8: Qt takes file names as UTF-8 on Linux,
// and on Windows the companion's arguments are UTF-8 made from the UTF-16 command line. A name
// whose bytes cannot be carried through a QString unchanged is refused: the file opened or
// written would be another one.
Status path_argument(const QByteArray& bytes, QString* path);

} // namespace quenvale
