// SPDX-License-Identifier: GPL-3.0-or-later
#include "resource_path.h"

#include <QCoreApplication>
#include <QDir>

namespace quenvale {

namespace {

QString& resource_dir_override() {
    static QString dir;
    return dir;
}

} // namespace

void set_resource_dir(const QString& dir) {
    resource_dir_override() = dir;
}

QString _resource_path(const QString& name) {
    const QString& dir = resource_dir_override();
    if (!dir.isEmpty())
        return QDir(dir).filePath(name);
#ifdef QUENVALE_RESOURCE_DIR
    // A packaged build keeps its pictures in the data folder chosen at build time.
    const QDir folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUENVALE_RESOURCE_DIR)));
#else
    const QDir folder(QCoreApplication::applicationDirPath());
#endif
    return QDir::cleanPath(folder.filePath(name));
}

} // namespace quenvale
