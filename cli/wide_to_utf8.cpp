// SPDX-License-Identifier: GPL-3.0-or-later
#include "wide_to_utf8.h"

namespace quenvale {

QByteArray wide_to_utf8(const wchar_t* units, qsizetype count) {
    QByteArray bytes;
    bytes.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i) {
        char32_t code = char16_t(units[i]);
        const bool high = code >= 0xD800 && code < 0xDC00;
        if (high && i + 1 < count && char16_t(units[i + 1]) >= 0xDC00 && char16_t(units[i + 1]) < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (char16_t(units[++i]) - 0xDC00);
        if (code < 0x80) {
            bytes += char(code);
        } else if (code < 0x800) {
            bytes += char(0xC0 | (code >> 6));
            bytes += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            bytes += char(0xE0 | (code >> 12));
            bytes += char(0x80 | ((code >> 6) & 0x3F));
            bytes += char(0x80 | (code & 0x3F));
        } else {
            bytes += char(0xF0 | (code >> 18));
            bytes += char(0x80 | ((code >> 12) & 0x3F));
            bytes += char(0x80 | ((code >> 6) & 0x3F));
            bytes += char(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

} // namespace quenvale
