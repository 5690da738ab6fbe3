// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace quenvale {

// The most a message may hold: what the end-of-file method's length field can record.
constexpr qint64 MESSAGE_LIMIT = 0xFFFFFFFF;

// Reads the message from the file whose name is exactly these bytes (path is its name for
// texts), or from standard input. A source that holds more than MESSAGE_LIMIT bytes is refused
// after reading at most one byte past the limit, so a device without end (/dev/zero) fails
// too. A cancelling signal stops the read; the caller asks stopped_by_signal() before anything else.
Status read_message_file(const QByteArray& name, const QString& path, QByteArray* message);
Status read_message_stdin(QByteArray* message);

} // namespace quenvale
