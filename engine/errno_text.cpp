// SPDX-License-Identifier: GPL-3.0-or-later
#include "errno_text.h"

#include <cstring>

namespace quenvale {

QString errno_text(int error) {
#ifdef Q_OS_WIN
    // The C run-time's texts are worded as on POSIX systems.
    return QString::fromLocal8Bit(std::strerror(error));
#else
    return qt_error_string(error);
#endif
}

} // namespace quenvale
