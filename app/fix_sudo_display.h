// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QSysInfo>

namespace quenvale {

// Gives DISPLAY and QT_QPA_PLATFORM defaults on Linux before any Qt object exists, so that a
// program started through sudo (which drops DISPLAY) still reaches the X server. A DISPLAY that
// is set but empty counts as missing: it can never name a server. Other systems are left alone.
void _fix_sudo_display(const QString& platform = QSysInfo::kernelType());

} // namespace quenvale
