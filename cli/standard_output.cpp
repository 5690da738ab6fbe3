// SPDX-License-Identifier: GPL-3.0-or-later
#include "standard_output.h"

#include <QString>

#include <cerrno>
#include <cstdio>

namespace quenvale {

namespace {

bool WRITTEN = false;

Status failure(int error) {
    return QString(QStringLiteral("cannot write to standard output: ") + qt_error_string(error));
}

} // namespace

Status write_stdout(QByteArrayView bytes) {
    WRITTEN = WRITTEN || !bytes.isEmpty();
    errno = 0;
    if (std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
            static_cast<std::size_t>(bytes.size()) ||
        std::fflush(stdout) != 0)
        return failure(errno);
    return {};
}

Status close_stdout() {
    errno = 0;
    if (std::fclose(stdout) == 0)
        return {};
    // A program started without standard output, that had nothing to say, has not failed.
    if (errno == EBADF && !WRITTEN)
        return {};
    return failure(errno);
}

} // namespace quenvale
