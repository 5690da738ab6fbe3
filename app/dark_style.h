// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quenvale {

// The application-wide style sheet: near-black surfaces, light grey monospaced text, red accents.
// Screens hook into it only through their widgets' object names.
extern const QString DARK_STYLE;

} // namespace quenvale
