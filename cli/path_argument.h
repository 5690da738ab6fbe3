// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>

namespace quenvale {

// The path that names exactly these bytes. A name whose bytes the system's encoding cannot
// carry through a QString unchanged is refused: the file opened or written would be another one.
Status path_argument(const QByteArray& bytes, QString* path);

} // namespace quenvale
