// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quenvale {

// UTF-8 of UTF-16 text, as Windows hands over a command line or what is typed at a console. An
// unpaired surrogate, which a Windows file name may hold, becomes the three bytes its number
// would take: no UTF-8 check accepts them, so a name or a message holding one is refused, never
// turned into another.
QByteArray wide_to_utf8(const wchar_t* units, qsizetype count);

} // namespace quenvale
