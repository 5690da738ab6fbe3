// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quenvale {

// The text of an errno value, such as "No space left on device". Qt's qt_error_string takes a
// Windows error code on Windows instead, where an errno value gives another error's text.
QString errno_text(int error);

} // namespace quenvale
