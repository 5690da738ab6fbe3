#include "message_frame.h"

#include "stego_engine.h"
#include "utf8.h"

QString frame_message(const QString& message, QByteArray* frame) {
    if (QString error = encode_message_utf8(message, frame); !error.isEmpty())
        return error;
    frame->append(StegoEngine::DELIMITER.toLatin1());
    return {};
}
