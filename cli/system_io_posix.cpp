// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace quenvale {

void use_bytes_on_standard_streams() {}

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

} // namespace quenvale
