// SPDX-License-Identifier: GPL-3.0-or-later
#include "methods/message_room.h"

#include "guarded.h"
#include "methods/method.h"

#include <algorithm>

namespace quenvale {

StegoEngine::MessageRoom frame_room(const QString& kind, qint64 available) {
    const qint64 marker_bits = qint64(StegoEngine::DELIMITER.size()) * 8;
    StegoEngine::MessageRoom room;
    room.most_bytes = std::max<qint64>(0, available / 8 - StegoEngine::DELIMITER.size());
    // Worded as the method's own refusal, whose numbers it cannot give without the whole message.
    room.too_large = available < marker_bits
                         ? QStringLiteral("Message too large for %1 (%2 bits needed for the end marker alone, %3 "
                                          "available)")
                               .arg(kind)
                               .arg(marker_bits)
                               .arg(available)
                         : QStringLiteral("Message too large for %1 (it holds at most %2 bytes: %3 bits available)")
                               .arg(kind)
                               .arg(room.most_bytes)
                               .arg(available);
    return room;
}

} // namespace quenvale

StegoResult StegoEngine::message_room(const QString& carrier, MessageRoom* room) {
    return quenvale::guarded([&]() -> StegoResult {
        quenvale::Status status;
        switch (quenvale::method_of(carrier)) {
        case quenvale::Method::image:
            status = quenvale::image_room(carrier, room);
            break;
        case quenvale::Method::audio:
            status = quenvale::audio_room(carrier, room);
            break;
        case quenvale::Method::text:
            status = quenvale::text_room(carrier, room);
            break;
        case quenvale::Method::binary:
            status = quenvale::append_room(carrier, room);
            break;
        }
        return {status.ok(), status.error()};
    });
}
