// SPDX-License-Identifier: GPL-3.0-or-later
#include "standard_output.h"

#include "cancel_on_signals.h"
#include "errno_text.h"
#include "system_io.h"

#include <QString>

#include <cerrno>

namespace quenvale {

namespace {

constexpr int STDOUT_FD = 1;
constexpr int STDERR_FD = 2;

bool WRITTEN = false;

Status failure(int error) {
    return QString(QStringLiteral("cannot write to standard output: ") + errno_text(error));
}

} // namespace

Status write_stdout(QByteArrayView bytes) {
    WRITTEN = WRITTEN || !bytes.isEmpty();
    const char* data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = write_some(STDOUT_FD, data, left);
        if (stopped_by_signal())
            return QStringLiteral("Cancelled.");
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failure(errno);
        data += written;
        left -= written;
    }
    return {};
}

void write_stderr(QByteArrayView bytes) {
    const char* data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = write_some(STDERR_FD, data, left);
        if (written < 0 && errno == EINTR && !stopped_by_signal())
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

Status close_stdout() {
    if (close_file(STDOUT_FD))
        return {};
    // A program started without standard output, that had nothing to say, has not failed.
    if (errno == EBADF && !WRITTEN)
        return {};
    return failure(errno);
}

} // namespace quenvale
