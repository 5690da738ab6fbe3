// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_frame.h"

#include "stego_engine.h"
#include "utf8.h"

namespace quenvale {

Status frame_message(const QString& message, QByteArray* frame) {
    if (Status status = encode_message_utf8(message, frame); !status.ok())
        return status;
    frame->append(StegoEngine::DELIMITER.toLatin1());
    return {};
}

} // namespace quenvale
