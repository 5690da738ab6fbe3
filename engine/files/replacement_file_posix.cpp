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

#ifdef O_PATH
// Enough to name files relative to the folder; needs no right to list it.
constexpr int FOLDER_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

QString system_reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray folder_of(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray name_of(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// A short name, so that a target whose own name is near the file system's limit still gets one.
QByteArray hidden_name() {
    const quint64 random = QRandomGenerator::global()->generate64();
    return ".quenvale-" + QByteArray::number(random, 36) + ".tmp";
}

} // namespace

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

// Only a regular file is replaced: renaming over a pipe or a device would swap it for a file
// and report success, and as root it would replace the system's own (/dev/null).
Status ReplacementFile::_refuse_unless_regular(bool* exists) {
    struct stat standing {};
    *exists = fstatat(_folder_fd, _name.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!*exists)
        return {};
    if (S_ISDIR(standing.st_mode))
        return system_reason(EISDIR);
    if (!S_ISREG(standing.st_mode))
        return NOT_REGULAR_OUTPUT;
    _mode = standing.st_mode & 07777;
    _owner = standing.st_uid;
    _group = standing.st_gid;
    return {};
}

Status ReplacementFile::open() {
    if (Status resolved = _resolve_target(); !resolved.ok())
        return resolved;
    _folder = folder_of(_target);
    _name = name_of(_target);
    if (_name.isEmpty())
        return system_reason(EISDIR);
    _folder_fd = ::open(_folder.constData(), FOLDER_FLAGS);
    if (_folder_fd < 0)
        return system_reason(errno);
    if (Status regular = _refuse_unless_regular(&_replaces); !regular.ok())
        return regular;
#ifdef O_TMPFILE
    _fd = ::openat(_folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    // File systems without unnamed files (FAT, NTFS, network shares) get a named one.
    for (int attempt = 0; _fd < 0 && attempt < 16; ++attempt) {
        _temporary = hidden_name();
        _fd = ::openat(_folder_fd, _temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
    // While it is written, the new file is no more open to others than the one it replaces; the
    // owner keeps the right to read it back. The exact mode follows in commit().
    if (_replaces)
        (void)fchmod(_fd, (_mode & 0777) | S_IRUSR | S_IWUSR);
    return {};
}

QString ReplacementFile::readable_path() const {
#ifdef Q_OS_LINUX
    // The descriptor's own name: short whatever the folder's path, and there for an unnamed file.
    return QStringLiteral("/proc/self/fd/") + QString::number(_fd);
#else
    return QFile::decodeName(_folder + '/' + _temporary);
#endif
}

Status ReplacementFile::commit() {
    if (_replaces) {
        // Only root may give a file away; others keep what they may, and the mode is always theirs
        // to set. Set only now, after the read-back: a write-only mode (0200) would have kept the
        // owner from reading the new file. Best effort: a (void) cast does not quiet glibc's
        // warn_unused_result in a fortified build.
        const uid_t owner = geteuid() == 0 ? uid_t(_owner) : static_cast<uid_t>(-1);
        std::ignore = fchown(_fd, owner, gid_t(_group));
        (void)fchmod(_fd, mode_t(_mode));
    }
    if (fsync(_fd) != 0)
        return system_reason(errno);
    if (_temporary.isEmpty()) {
        // An unnamed file gets a name first; rename then replaces the target in one step.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(_fd);
        for (int attempt = 0; _temporary.isEmpty() && attempt < 16; ++attempt) {
            const QByteArray name = hidden_name();
            if (linkat(AT_FDCWD, self.constData(), _folder_fd, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                _temporary = name;
            else if (errno != EEXIST)
                return system_reason(errno);
        }
        if (_temporary.isEmpty())
            return system_reason(EEXIST);
    }
    // Whatever came to stand at the target while the file was written is checked again.
    bool exists = false;
    if (Status regular = _refuse_unless_regular(&exists); !regular.ok())
        return regular;
    if (renameat(_folder_fd, _temporary.constData(), _folder_fd, _name.constData()) != 0)
        return system_reason(errno);
    _temporary.clear();
    // The new name is only durable once the folder is on disk too.
    const int folder = ::openat(_folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)fsync(folder);
        ::close(folder);
    }
    return {};
}

void ReplacementFile::_discard() {
    if (!_temporary.isEmpty())
        unlinkat(_folder_fd, _temporary.constData(), 0);
    _temporary.clear();
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    if (_folder_fd >= 0)
        ::close(_folder_fd);
    _folder_fd = -1;
}

} // namespace quenvale
