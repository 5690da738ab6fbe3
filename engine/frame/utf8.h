// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quenvale {

// Decodes UTF-8, replacing each maximal ill-formed subsequence by one U+FFFD
// (Unicode's recommended practice). Never fails; a byte-order mark is kept.
QString decode_utf8(QByteArrayView bytes);

// The same replacement, but the result stays UTF-8 bytes.
QByteArray sanitize_utf8(QByteArrayView bytes);

// Reads one code point at p (p < end). Returns the number of bytes consumed, at
// least 1; an ill-formed sequence yields U+FFFD and the length of its maximal subpart.
int next_code_point(const unsigned char* p, const unsigned char* end, char32_t* code_point);

// The message's UTF-8 bytes; fails when it holds a lone surrogate.
Status encode_message_utf8(const QString& message, QByteArray* bytes);

// True when the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(QByteArrayView bytes);

} // namespace quenvale
