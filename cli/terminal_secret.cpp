// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal_secret.h"

#include "cancel_on_signals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#else
#include <windows.h>
#endif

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

#ifdef Q_OS_UNIX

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
            status = stopped_by_signal()
                         ? Status(QStringLiteral("Cancelled."))
                         : Status(QStringLiteral("Cannot read the terminal: ") + qt_error_string(errno));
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

#else

Status read_terminal_secret(const char* prompt, SecretBytes* secret, qsizetype* length) {
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD saved = 0;
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &saved)) {
        if (input != INVALID_HANDLE_VALUE)
            CloseHandle(input);
        if (output != INVALID_HANDLE_VALUE)
            CloseHandle(output);
        return NO_TERMINAL;
    }
    SetConsoleMode(input, (saved & ~DWORD(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    DWORD written = 0;
    WriteConsoleA(output, prompt, DWORD(strlen(prompt)), &written, nullptr);

    // The console gives UTF-16; each unit goes to UTF-8 at once, so no ordinary buffer holds the line.
    *length = 0;
    Status status;
    wchar_t pending_high = 0;
    for (;;) {
        wchar_t unit = 0;
        DWORD got = 0;
        if (!ReadConsoleW(input, &unit, 1, &got, nullptr)) {
            status = stopped_by_signal() ? Status(QStringLiteral("Cancelled."))
                                         : Status(QStringLiteral("Cannot read the console."));
            break;
        }
        if (stopped_by_signal()) {
            status = QStringLiteral("Cancelled.");
            break;
        }
        if (got == 0 || unit == L'\n')
            break;
        if (unit == L'\r')
            continue;
        char32_t code = unit;
        if (unit >= 0xD800 && unit < 0xDC00) {
            pending_high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000 && pending_high != 0)
            code = 0x10000 + ((char32_t(pending_high) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
        pending_high = 0;
        if (code < 0x80) {
            keep(secret, length, static_cast<unsigned char>(code));
        } else if (code < 0x800) {
            keep(secret, length, static_cast<unsigned char>(0xC0 | (code >> 6)));
            keep(secret, length, static_cast<unsigned char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            keep(secret, length, static_cast<unsigned char>(0xE0 | (code >> 12)));
            keep(secret, length, static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F)));
            keep(secret, length, static_cast<unsigned char>(0x80 | (code & 0x3F)));
        } else {
            keep(secret, length, static_cast<unsigned char>(0xF0 | (code >> 18)));
            keep(secret, length, static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F)));
            keep(secret, length, static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F)));
            keep(secret, length, static_cast<unsigned char>(0x80 | (code & 0x3F)));
        }
    }
    WriteConsoleA(output, "\r\n", 2, &written, nullptr);
    SetConsoleMode(input, saved);
    CloseHandle(input);
    CloseHandle(output);
    return status;
}

#endif

} // namespace quenvale
