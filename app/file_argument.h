// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quenvale {

// The file the program was handed (by a file manager's "Open with", or typed after the program's
// name), from the arguments Qt leaves once it has taken its own options: the first one after the
// program's name, past a leading "--". Later ones are ignored. Empty when there is none.
QString file_argument(const QStringList& arguments);

} // namespace quenvale
