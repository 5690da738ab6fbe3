// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/utf8.h"

namespace quenvale {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

} // namespace

int next_code_point(const unsigned char* p, const unsigned char* end, char32_t* code_point) {
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        *code_point = lead;
        return 1;
    }
    int length = 0;
    char32_t value = 0;
    // The allowed range of the second byte rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        *code_point = REPLACEMENT;
        return 1;
    }
    int taken = 1;
    for (; taken < length; ++taken) {
        if (p + taken >= end || !is_continuation(p[taken], low, high)) {
            *code_point = REPLACEMENT;
            return taken;
        }
        value = (value << 6) | (p[taken] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    *code_point = value;
    return length;
}

QString decode_utf8(QByteArrayView bytes) {
    // Every code point takes at least as many bytes as UTF-16 units.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            *dst++ = *p++;
            continue;
        }
        char32_t cp = 0;
        p += next_code_point(p, end, &cp);
        if (cp > 0xFFFF) {
            *dst++ = QChar::highSurrogate(cp);
            *dst++ = QChar::lowSurrogate(cp);
        } else {
            *dst++ = static_cast<char16_t>(cp);
        }
    }
    out.truncate(dst - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}

QByteArray sanitize_utf8(QByteArrayView bytes) {
    // A replacement (3 bytes) stands for at least one input byte, so reserve generously once.
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 2 + 3);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const auto* run = p;
        while (p < end && *p < 0x80)
            ++p;
        out.append(reinterpret_cast<const char*>(run), p - run);
        if (p == end)
            break;
        char32_t cp = 0;
        const int taken = next_code_point(p, end, &cp);
        if (cp == REPLACEMENT && !(taken == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD))
            out.append("\xEF\xBF\xBD", 3);
        else
            out.append(reinterpret_cast<const char*>(p), taken);
        p += taken;
    }
    return out;
}

Status encode_message_utf8(const QString& message, QByteArray* bytes) {
    const qsizetype size = message.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = message.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && message.at(i + 1).isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            return QStringLiteral("The message holds an unpaired surrogate and cannot be written as UTF-8.");
    }
    *bytes = message.toUtf8();
    return {};
}

bool is_valid_utf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t cp = 0;
        const int taken = next_code_point(p, end, &cp);
        if (cp == REPLACEMENT && !(taken == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD))
            return false;
        p += taken;
    }
    return true;
}

} // namespace quenvale
