// SPDX-License-Identifier: GPL-3.0-or-later
#include "fix_sudo_display.h"

#include <QtGlobal>

namespace quenvale {

void _fix_sudo_display(const QString& platform) {
    if (!platform.startsWith(QLatin1String("linux"))) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("DISPLAY", ":0");
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

} // namespace quenvale
