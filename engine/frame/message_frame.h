// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quenvale {

// The message's UTF-8 bytes followed by the end marker; fails when the message cannot be
// written as UTF-8.
Status frame_message(const QString& message, QByteArray* frame);

// Bit k of a frame, most significant bit of each byte first.
inline unsigned frame_bit(const QByteArray& frame, std::int64_t k) {
    return (static_cast<unsigned char>(frame.constData()[k >> 3]) >> (7 - (k & 7))) & 1u;
}

} // namespace quenvale
