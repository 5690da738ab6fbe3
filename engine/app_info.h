#pragma once

#include <QString>

inline const QString APP_NAME = QStringLiteral("Quenvale");
inline const QString ORG_NAME = QStringLiteral("Tarnwick");
inline const QString APP_VERSION = QStringLiteral("1.0.0");
