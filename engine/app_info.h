// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quenvale_version.h"

#include <QString>

inline const QString APP_NAME = QStringLiteral("Quenvale");
inline const QString ORG_NAME = QStringLiteral("Tarnwick");
inline const QString APP_VERSION = QStringLiteral(QUENVALE_VERSION);
