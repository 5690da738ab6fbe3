// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/message_read_back.h"

namespace quenvale {

Status compare_read_back(const StegoResult& found, const QString& message, bool ends_at_marker) {
    if (!found.ok)
        return QStringLiteral("The written file does not give the message back, so nothing was replaced: ") +
               found.text;
    const qsizetype marker = ends_at_marker ? message.indexOf(StegoEngine::DELIMITER) : -1;
    const QString expected = marker < 0 ? message : message.left(marker);
    if (found.text != expected)
        return QStringLiteral("The written file gives back another message than the one hidden, so nothing was "
                              "replaced.");
    return {};
}

ReadBack message_read_back(const QString& message, bool ends_at_marker, const Extract& extract) {
    return [message, ends_at_marker, extract](const QString& path) -> Status {
        return compare_read_back(extract(path), message, ends_at_marker);
    };
}

} // namespace quenvale
