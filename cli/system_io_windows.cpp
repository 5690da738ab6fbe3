// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_io.h"

#include "cancel_on_signals.h"
#include "wide_to_utf8.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <windows.h>

namespace quenvale {

namespace {

constexpr wchar_t END_OF_INPUT = 0x1A; // Ctrl-Z
// A console takes and gives text in slices; a slice never splits a surrogate pair.
constexpr DWORD CONSOLE_SLICE = 8192;
// How long a console read that Ctrl-C ended waits for the handler to raise the flag.
constexpr std::chrono::milliseconds CTRL_C_GRACE{200};

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// What a console read gave beyond what the caller asked for, a high surrogate waiting for its
// pair, and whether Ctrl-Z has ended the input. Only standard input is read from a console.
struct ConsoleInput {
    QByteArray pending;
    std::wstring carried;
    bool ended = false;
};

ConsoleInput& console_input() {
    static ConsoleInput input;
    return input;
}

// Takes one slice of typed text into input.pending. False with errno set when the read failed
// or was broken off.
bool take_typed_slice(HANDLE console, ConsoleInput& input) {
    wchar_t units[CONSOLE_SLICE];
    DWORD got = 0;
    if (!ReadConsoleW(console, units, CONSOLE_SLICE, &got, nullptr)) {
        errno = GetLastError() == ERROR_OPERATION_ABORTED || stopped_by_signal() ? EINTR : EIO;
        return false;
    }
    // Ctrl-C ends the read with nothing typed; the flag follows from the handler's own thread.
    if (got == 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
        stop_arrives_within(CTRL_C_GRACE);
        errno = EINTR;
        return false;
    }
    std::wstring text = input.carried + std::wstring(units, got);
    input.carried.clear();
    if (got == 0)
        input.ended = true;
    if (const size_t end = text.find(END_OF_INPUT); end != std::wstring::npos) {
        text.resize(end);
        input.ended = true;
    }
    // Enter gives CR LF; the message gets the line feed, as typed on any other system.
    for (size_t at = 0; (at = text.find(L"\r\n", at)) != std::wstring::npos;)
        text.erase(at, 1);
    if (!input.ended && !text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) {
        input.carried = text.back();
        text.pop_back();
    }
    input.pending += wide_to_utf8(text.data(), qsizetype(text.size()));
    return true;
}

qint64 read_console(HANDLE console, char* buffer, qint64 size) {
    ConsoleInput& input = console_input();
    while (input.pending.isEmpty() && !input.ended) {
        if (!take_typed_slice(console, input))
            return -1;
    }
    const qint64 given = std::min<qint64>(size, input.pending.size());
    std::memcpy(buffer, input.pending.constData(), size_t(given));
    input.pending.remove(0, given);
    return given;
}

// Shows UTF-8 as its characters; a malformed sequence shows as U+FFFD.
qint64 write_console(HANDLE console, const char* data, qint64 size) {
    const std::wstring text = QString::fromUtf8(data, size).toStdWString();
    for (size_t at = 0; at < text.size();) {
        DWORD slice = DWORD(std::min<size_t>(text.size() - at, CONSOLE_SLICE));
        if (slice < text.size() - at && text[at + slice - 1] >= 0xD800 && text[at + slice - 1] < 0xDC00)
            --slice;
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + at, slice, &written, nullptr) || written == 0) {
            errno = stopped_by_signal() ? EINTR : EIO;
            return -1;
        }
        at += written;
    }
    return size;
}

} // namespace

void use_bytes_on_standard_streams() {
    for (const int fd : {0, 1, 2})
        _setmode(fd, _O_BINARY);
}

bool is_terminal(int fd) {
    return is_console(handle_of(fd));
}

// Ctrl-Z ends the input wherever it is typed, so nothing needs to know about lines.
bool is_line_terminal(int) {
    return false;
}

int open_for_reading(const QByteArray& name) {
    return _wopen(QString::fromUtf8(name).toStdWString().c_str(), _O_RDONLY | _O_BINARY);
}

bool close_file(int fd) {
    return _close(fd) == 0;
}

qint64 read_some(int fd, char* buffer, qint64 size) {
    const HANDLE handle = handle_of(fd);
    if (is_console(handle))
        return read_console(handle, buffer, size);
    return _read(fd, buffer, static_cast<unsigned int>(std::min<qint64>(size, 1 << 30)));
}

qint64 write_some(int fd, const char* data, qint64 size) {
    const HANDLE handle = handle_of(fd);
    if (is_console(handle))
        return write_console(handle, data, size);
    return _write(fd, data, static_cast<unsigned int>(std::min<qint64>(size, 1 << 30)));
}

std::optional<qint64> regular_file_bytes_left(int fd) {
    struct _stat64 status {};
    if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
    const __int64 position = _lseeki64(fd, 0, SEEK_CUR);
    return qint64(status.st_size) - qint64(position < 0 ? 0 : position);
}

} // namespace quenvale
