// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace quenvale {

// The most a message may hold: what the end-of-file method's length field can record.
constexpr qint64 MESSAGE_LIMIT = 0xFFFFFFFF;

// How long a message may be, and what refuses a longer one.
struct MessageLimit {
    qint64 bytes = MESSAGE_LIMIT; // at most MESSAGE_LIMIT
    // Empty: the companion's own text, which names the source and MESSAGE_LIMIT.
    QString too_large;
};

// Reads the message from the file whose name is exactly these bytes (path is its name for
// texts), or from standard input. A source that holds more than the limit is refused after
// reading at most one byte past it (a regular file that is larger, before reading anything), so
// a device without end (/dev/zero) fails too, in no more memory than the limit. A cancelling
// signal stops the read; the caller asks stopped_by_signal() before anything else.
Status read_message_file(const QByteArray& name, const QString& path, const MessageLimit& limit, QByteArray* message);
Status read_message_stdin(const MessageLimit& limit, QByteArray* message);

} // namespace quenvale
