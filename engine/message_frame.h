#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The message's UTF-8 bytes followed by the end marker, or an error text when the
// message cannot be written as UTF-8.
QString frame_message(const QString& message, QByteArray* frame);

// Bit k of a frame, most significant bit of each byte first.
inline unsigned frame_bit(const QByteArray& frame, std::int64_t k) {
    return (static_cast<unsigned char>(frame.constData()[k >> 3]) >> (7 - (k & 7))) & 1u;
}
