// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#else
#include <cstdio>
#include <io.h>
#endif

namespace quenvale {

#ifdef Q_OS_UNIX

bool is_terminal(int fd) {
    return isatty(fd) == 1;
}

bool is_line_terminal(int fd) {
    termios settings{};
    return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) != 0;
}

int open_for_reading(const QByteArray& name) {
    return open(name.constData(), O_RDONLY | O_CLOEXEC);
}

bool close_file(int fd) {
    return close(fd) == 0;
}

qint64 read_some(int fd, char* buffer, qint64 size) {
    return read(fd, buffer, static_cast<std::size_t>(size));
}

qint64 write_some(int fd, const char* data, qint64 size) {
    return write(fd, data, static_cast<std::size_t>(size));
}

std::optional<qint64> regular_file_bytes_left(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    return qint64(status.st_size) - qint64(position < 0 ? 0 : position);
}

#else

// Elsewhere the console's end-of-input key works through the ordinary end of file.
bool is_terminal(int fd) {
    return _isatty(fd) != 0;
}

bool is_line_terminal(int) {
    return false;
}

int open_for_reading(const QByteArray& name) {
    return _open(name.constData(), _O_RDONLY | _O_BINARY);
}

bool close_file(int fd) {
    return _close(fd) == 0;
}

qint64 read_some(int fd, char* buffer, qint64 size) {
    return _read(fd, buffer, static_cast<unsigned int>(qMin<qint64>(size, 1 << 30)));
}

qint64 write_some(int fd, const char* data, qint64 size) {
    return _write(fd, data, static_cast<unsigned int>(qMin<qint64>(size, 1 << 30)));
}

std::optional<qint64> regular_file_bytes_left(int fd) {
    struct _stat64 status {};
    if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
    const __int64 position = _lseeki64(fd, 0, SEEK_CUR);
    return qint64(status.st_size) - qint64(position < 0 ? 0 : position);
}

#endif

} // namespace quenvale
