// SPDX-License-Identifier: GPL-3.0-or-later
#include "read_message.h"

#include "cancel_on_signals.h"
#include "system_io.h"

#include <QDir>

#include <cerrno>
#include <cstdio>

namespace quenvale {

namespace {

constexpr int STDIN_FD = 0;

#ifdef Q_OS_UNIX
const char WAITING[] = "Waiting for the message: type it, then press Ctrl-D.\n";
#else
const char WAITING[] = "Waiting for the message: type it, then press Ctrl-Z and Enter.\n";
#endif

Status too_large(const QString& source) {
    return QString(source +
                   QStringLiteral(" holds more than 4,294,967,295 bytes (4 GiB), the largest message that can be "
                                  "hidden."));
}

Status read_all(int fd, const QString& source, QByteArray* message) {
    if (const std::optional<qint64> left = regular_file_bytes_left(fd)) {
        if (*left > MESSAGE_LIMIT)
            return too_large(source);
        message->reserve(*left);
    }
    // A terminal hands over a line at a time; a read that stops short of a line's end was
    // ended by the end-of-input key, which then needs no second press.
    const bool line_terminal = is_line_terminal(fd);
    char buffer[65536];
    while (!stopped_by_signal()) {
        const qint64 got = read_some(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QString(QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + qt_error_string(errno));
        if (got == 0)
            return {};
        if (got > MESSAGE_LIMIT - message->size())
            return too_large(source);
        message->append(buffer, got);
        if (line_terminal && buffer[got - 1] != '\n')
            return {};
    }
    return QStringLiteral("Cancelled.");
}

} // namespace

Status read_message_file(const QByteArray& name, const QString& path, QByteArray* message) {
    const QString source = QDir::toNativeSeparators(path);
    int fd = -1;
    // Opening a FIFO waits for its writer; a cancelling signal ends that wait.
    while ((fd = open_for_reading(name)) < 0 && errno == EINTR) {
        if (stopped_by_signal())
            return QStringLiteral("Cancelled.");
    }
    if (fd < 0)
        return QString(QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + qt_error_string(errno));
    const Status status = read_all(fd, source, message);
    close_file(fd);
    return status;
}

Status read_message_stdin(QByteArray* message) {
    if (is_terminal(STDIN_FD)) {
        std::fputs(WAITING, stderr);
        std::fflush(stderr);
    }
    return read_all(STDIN_FD, QStringLiteral("standard input"), message);
}

} // namespace quenvale
