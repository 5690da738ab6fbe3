// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/replacement_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace quenvale {

namespace {

constexpr int MAX_LINK_DEPTH = 40;

QString system_reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray folder_of(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// A short name, so that a target whose own name is near the file system's limit still gets one.
QByteArray hidden_name_in(const QByteArray& folder) {
    const quint64 random = QRandomGenerator::global()->generate64();
    return folder + "/.quenvale-" + QByteArray::number(random, 36) + ".tmp";
}

} // namespace

ReplacementFile::ReplacementFile(const QString& path) : _requested(path) {}

ReplacementFile::~ReplacementFile() {
    _discard();
}

Status ReplacementFile::_resolve_target() {
    QByteArray path = QFile::encodeName(_requested);
    for (int depth = 0; depth < MAX_LINK_DEPTH; ++depth) {
        struct stat link {};
        if (lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            _target = path;
            return {};
        }
        struct stat folder {};
        const QByteArray folder_path = folder_of(path);
        if (stat(folder_path.constData(), &folder) != 0)
            return system_reason(errno);
        const bool shared_sticky = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
        if (shared_sticky && link.st_uid != geteuid() && link.st_uid != folder.st_uid)
            return QStringLiteral("it is a link that another user placed in a shared folder; it is not followed");
        QByteArray points_to(link.st_size > 0 ? link.st_size + 1 : 4096, '\0');
        const ssize_t length = readlink(path.constData(), points_to.data(), static_cast<size_t>(points_to.size()));
        if (length < 0)
            return system_reason(errno);
        points_to.truncate(length);
        path = points_to.startsWith('/') ? points_to : folder_path + '/' + points_to;
    }
    return system_reason(ELOOP);
}

Status ReplacementFile::open() {
    if (Status resolved = _resolve_target(); !resolved.ok())
        return resolved;
    const QByteArray folder = folder_of(_target);
#ifdef O_TMPFILE
    _fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    // File systems without unnamed files (FAT, NTFS, network shares) get a named one.
    for (int attempt = 0; _fd < 0 && attempt < 16; ++attempt) {
        _temporary = hidden_name_in(folder);
        _fd = ::open(_temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (_fd < 0 && errno != EEXIST) {
            const int error = errno;
            _temporary.clear();
            return system_reason(error);
        }
    }
    if (_fd < 0) {
        _temporary.clear();
        return system_reason(EEXIST);
    }
    struct stat replaced {};
    if (stat(_target.constData(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        // Only root may give a file away; others keep what they may, and the mode is always theirs to set.
        // Best effort: a (void) cast does not quiet glibc's warn_unused_result in a fortified build.
        const uid_t owner = geteuid() == 0 ? replaced.st_uid : static_cast<uid_t>(-1);
        std::ignore = fchown(_fd, owner, replaced.st_gid);
        (void)fchmod(_fd, replaced.st_mode & 07777);
    }
    return {};
}

QString ReplacementFile::readable_path() const {
    if (!_temporary.isEmpty())
        return QFile::decodeName(_temporary);
    return QStringLiteral("/proc/self/fd/") + QString::number(_fd);
}

Status ReplacementFile::commit() {
    if (fsync(_fd) != 0)
        return system_reason(errno);
    if (_temporary.isEmpty()) {
        // An unnamed file gets a name first; rename then replaces the target in one step.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(_fd);
        const QByteArray folder = folder_of(_target);
        for (int attempt = 0; _temporary.isEmpty() && attempt < 16; ++attempt) {
            const QByteArray name = hidden_name_in(folder);
            if (linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                _temporary = name;
            else if (errno != EEXIST)
                return system_reason(errno);
        }
        if (_temporary.isEmpty())
            return system_reason(EEXIST);
    }
    if (rename(_temporary.constData(), _target.constData()) != 0)
        return system_reason(errno);
    _temporary.clear();
    // The new name is only durable once the folder is on disk too.
    const int folder = ::open(folder_of(_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)fsync(folder);
        ::close(folder);
    }
    return {};
}

void ReplacementFile::_discard() {
    if (!_temporary.isEmpty())
        unlink(_temporary.constData());
    _temporary.clear();
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

} // namespace quenvale
