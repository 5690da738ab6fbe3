// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_app_user_model_id.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "app_info.h"

#include <shobjidl.h>

#include <string>
#endif

namespace quenvale {

void set_app_user_model_id() {
#ifdef Q_OS_WIN
    const std::wstring app_id = QString(ORG_NAME + QLatin1Char('.') + APP_NAME + QLatin1String(".1")).toStdWString();
    // A failure only costs the taskbar grouping, so its result is ignored.
    (void)SetCurrentProcessExplicitAppUserModelID(app_id.c_str());
#endif
}

} // namespace quenvale
