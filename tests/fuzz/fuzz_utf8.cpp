// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/utf8.h"

#include <cstdint>
#include <cstdlib>

// Properties of the replacing decoder: well-formed UTF-16 out, every ASCII byte passed
// through in order, never more UTF-16 units than input bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = quenvale::decode_utf8(bytes);
    if (text.size() > bytes.size())
        std::abort();
    QByteArray ascii_in;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x80)
            ascii_in += c;
    QByteArray ascii_out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                std::abort();
            ++i;
        } else if (unit.isLowSurrogate()) {
            std::abort();
        } else if (unit.unicode() < 0x80) {
            ascii_out += static_cast<char>(unit.unicode());
        }
    }
    if (ascii_in != ascii_out)
        std::abort();
    const QByteArray sanitized = quenvale::sanitize_utf8(bytes);
    if (sanitized != text.toUtf8() || quenvale::is_valid_utf8(bytes) != (sanitized == bytes) ||
        !quenvale::is_valid_utf8(sanitized))
        std::abort();
    return 0;
}
