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
//
// On Windows a console speaks UTF-16: what is typed comes back as UTF-8, with Enter as one line
// feed and Ctrl-Z as the end of the input, and UTF-8 written to it shows as its characters.
// Files and pipes carry the bytes unchanged both ways.

// Makes standard input, output and error carry bytes unchanged (on Windows, where the C
// run-time would otherwise turn each line feed into CR LF). Does nothing elsewhere.
void use_bytes_on_standard_streams();

// True when fd is a terminal (on Windows, a console).
bool is_terminal(int fd);

// True when fd is a terminal that hands over input a line at a time, so that a read which ends
// without a line's end means the user pressed the end-of-input key.
bool is_line_terminal(int fd);

// Opens the file whose name is exactly these bytes for reading (on Windows UTF-8, for the file
// of that UTF-16 name). Returns -1 with errno set on failure.
int open_for_reading(const QByteArray& name);

// Returns false with errno set when closing reports a failure (a delayed write error).
bool close_file(int fd);

// Reads at most size bytes. Returns the number read, 0 at the end, -1 with errno set on failure
// (EINTR when a cancelling signal or a console's Ctrl-C broke the wait).
qint64 read_some(int fd, char* buffer, qint64 size);

// Writes at most size bytes. Returns the number written, -1 with errno set on failure.
qint64 write_some(int fd, const char* data, qint64 size);

// The bytes from the current position to the end, when fd is a regular file.
std::optional<qint64> regular_file_bytes_left(int fd);

} // namespace quenvale
