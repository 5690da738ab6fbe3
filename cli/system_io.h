// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace quenvale {

// Thin wrappers over the system's file descriptor calls. Reading the message and writing the
// result go through them rather than through a buffered stream, so that every short read (a
// terminal's line, Ctrl-D) and every interrupted read or write (a cancelling signal) is seen as
// it happens, instead of being retried inside the stream.

// True when fd is a terminal.
bool is_terminal(int fd);

// True when fd is a terminal that hands over input a line at a time, so that a read which ends
// without a line's end means the user pressed the end-of-input key.
bool is_line_terminal(int fd);

// Opens the file whose name is exactly these bytes for reading. Returns -1 with errno set on failure.
int open_for_reading(const QByteArray& name);

// Returns false with errno set when closing reports a failure (a delayed write error).
bool close_file(int fd);

// Reads at most size bytes. Returns the number read, 0 at the end, -1 with errno set on failure.
qint64 read_some(int fd, char* buffer, qint64 size);

// Writes at most size bytes. Returns the number written, -1 with errno set on failure.
qint64 write_some(int fd, const char* data, qint64 size);

// The bytes from the current position to the end, when fd is a regular file.
std::optional<qint64> regular_file_bytes_left(int fd);

} // namespace quenvale
