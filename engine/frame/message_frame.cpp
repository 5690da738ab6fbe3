// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/message_frame.h"

#include "frame/utf8.h"
#include "stego_engine.h"

namespace quenvale {

// Encodes the message first, so that a failure returns before the end marker is appended to the
// frame's bytes.
Status frame_message(const QString& message, QByteArray* frame) {
    if (Status status = encode_message_utf8(message, frame); !status.ok())
        return status;
    frame->append(StegoEngine::DELIMITER.toLatin1());
    return {};
}

} // namespace quenvale
