// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

QString file_path;
std::string folder_path;

void remove_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_path, ignored);
}

// A process that crashed could not clean up after itself.
void remove_folders_of_ended_processes(const QString& base) {
    const QString prefix = QStringLiteral("quenvale-fuzz-");
    for (const QString& name : QDir(base).entryList({prefix + u'*'}, QDir::Dirs)) {
        const QString pid = name.mid(prefix.size());
        if (!QDir(QStringLiteral("/proc/") + pid).exists())
            QDir(base + u'/' + name).removeRecursively();
    }
}

} // namespace

void FuzzFile::init(int* argc, char*** argv, const char* file_name) {
    static QCoreApplication app(*argc, *argv);
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    remove_folders_of_ended_processes(base);
    const QString folder = base + QStringLiteral("/quenvale-fuzz-") + QString::number(getpid());
    QDir().mkpath(folder);
    folder_path = QFile::encodeName(folder).toStdString();
    std::atexit(remove_folder);
    file_path = folder + u'/' + QString::fromLatin1(file_name);
}

const QString& FuzzFile::write(const std::uint8_t* data, std::size_t size) {
    QFile file(file_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    return file_path;
}
