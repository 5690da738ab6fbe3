// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

// The companion the tests run. Tests run from the unpacked Windows zip find it beside them, where
// the build's own path (a path of the machine that cross-built them) means nothing; otherwise it
// is the one the build made.
inline QString cli_path() {
#ifdef Q_OS_WIN
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/quenvale-cli.exe");
    if (QFileInfo::exists(beside))
        return beside;
#endif
    return QStringLiteral(QUENVALE_CLI_PATH);
}
