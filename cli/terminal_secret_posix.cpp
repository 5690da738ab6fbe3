// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal_secret.h"

#include "cancel_on_signals.h"
#include "errno_text.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace quenvale {

namespace {

const QString NO_TERMINAL = QStringLiteral(
    "--passphrase asks on the terminal, and this run has none: give the passphrase with --passphrase-file FILE.");

// Keeps a byte of the line: up to secret's size, and counts on past it so that a longer line shows.
void keep(SecretBytes* secret, qsizetype* length, unsigned char byte) {
    if (*length < secret->size())
        secret->data()[*length] = byte;
    *length = qMin(*length + 1, secret->size());
}

} // namespace

Status read_terminal_secret(const char* prompt, SecretBytes* secret, qsizetype* length) {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return NO_TERMINAL;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        close(fd);
        return NO_TERMINAL;
    }
    termios quiet = saved;
    // No echo, but the line end still shows, so the next prompt starts on a line of its own.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL | ICANON;
    tcsetattr(fd, TCSAFLUSH, &quiet);
    [[maybe_unused]] const ssize_t shown = write(fd, prompt, std::strlen(prompt));

    *length = 0;
    Status status;
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0 && errno == EINTR && !stopped_by_signal())
            continue;
        if (got < 0) {
            status = stopped_by_signal() ? Status(QStringLiteral("Cancelled."))
                                         : Status(QStringLiteral("Cannot read the terminal: ") + errno_text(errno));
            break;
        }
        if (got == 0 || byte == '\n')
            break;
        keep(secret, length, byte);
    }
    tcsetattr(fd, TCSAFLUSH, &saved);
    close(fd);
    return status;
}

} // namespace quenvale
