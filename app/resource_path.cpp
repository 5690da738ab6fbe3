#include "resource_path.h"

#include <QCoreApplication>
#include <QDir>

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
    return QDir(dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir).filePath(name);
}
