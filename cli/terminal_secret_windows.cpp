// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal_secret.h"

#include "cancel_on_signals.h"

#include <QtGlobal>

#include <cstring>
#include <windows.h>

namespace quenvale {

namespace {

const QString NO_TERMINAL = QStringLiteral(
    "--passphrase asks on the terminal, and this run has none: give the passphrase with --passphrase-file FILE.");

// How long a console read that Ctrl-C ended waits for the handler to raise the flag.
constexpr std::chrono::milliseconds CTRL_C_GRACE{200};

// Keeps a byte of the line: up to secret's size, and counts on past it so that a longer line shows.
void keep(SecretBytes* secret, qsizetype* length, unsigned char byte) {
    if (*length < secret->size())
        secret->data()[*length] = byte;
    *length = qMin(*length + 1, secret->size());
}

// Keeps a character as UTF-8, a byte at a time, so that no ordinary buffer ever holds the line.
void keep_character(SecretBytes* secret, qsizetype* length, char32_t code) {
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

// The console itself, not standard input or output, which may be redirected.
HANDLE open_console(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// Reads the line a unit at a time up to Enter. Ctrl-C, at the prompt or while typing, ends it
// with the flag raised.
Status read_line(HANDLE input, SecretBytes* secret, qsizetype* length) {
    *length = 0;
    wchar_t high_surrogate = 0;
    for (;;) {
        wchar_t unit = 0;
        DWORD got = 0;
        if (stopped_by_signal())
            return QStringLiteral("Cancelled.");
        if (!ReadConsoleW(input, &unit, 1, &got, nullptr))
            return stopped_by_signal() ? Status(QStringLiteral("Cancelled."))
                                       : Status(QStringLiteral("Cannot read the console."));
        if (got == 0) {
            if (GetLastError() == ERROR_OPERATION_ABORTED && stop_arrives_within(CTRL_C_GRACE))
                return QStringLiteral("Cancelled.");
            return {};
        }
        if (unit == L'\n')
            return {};
        if (unit == L'\r')
            continue;
        if (unit >= 0xD800 && unit < 0xDC00) {
            high_surrogate = unit;
            continue;
        }
        char32_t code = unit;
        if (unit >= 0xDC00 && unit < 0xE000 && high_surrogate != 0)
            code = 0x10000 + ((char32_t(high_surrogate) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
        high_surrogate = 0;
        keep_character(secret, length, code);
    }
}

} // namespace

Status read_terminal_secret(const char* prompt, SecretBytes* secret, qsizetype* length) {
    const HANDLE input = open_console(L"CONIN$");
    const HANDLE output = open_console(L"CONOUT$");
    DWORD saved = 0;
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &saved)) {
        if (input != INVALID_HANDLE_VALUE)
            CloseHandle(input);
        if (output != INVALID_HANDLE_VALUE)
            CloseHandle(output);
        return NO_TERMINAL;
    }
    // No echo, a line at a time, and Ctrl-C as an event rather than a character.
    SetConsoleMode(input, (saved & ~DWORD(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    DWORD written = 0;
    WriteConsoleA(output, prompt, DWORD(std::strlen(prompt)), &written, nullptr);
    const Status status = read_line(input, secret, length);
    // The line end does not show without echo; the next prompt starts on a line of its own.
    WriteConsoleA(output, "\r\n", 2, &written, nullptr);
    SetConsoleMode(input, saved);
    CloseHandle(input);
    CloseHandle(output);
    return status;
}

} // namespace quenvale
