// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/utf8.h"
#include "stego_engine.h"

// Turns text into its UTF-8 bits, one to a vector element and the most significant of each byte
// first, and packs such bits back into text: "A" (0x41) gives 0, 1, 0, 0, 0, 0, 0, 1.
std::vector<std::uint8_t> StegoEngine::_text_to_bits(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(bytes.size()) * 8);
    std::uint8_t* out = bits.data();
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        for (int shift = 7; shift >= 0; --shift)
            *out++ = (byte >> shift) & 1;
    }
    return bits;
}

QString StegoEngine::_bits_to_text(const std::vector<std::uint8_t>& bits) {
    // Bits after the last whole byte are dropped: 20 bits give 2 bytes.
    QByteArray bytes(static_cast<qsizetype>(bits.size() / 8), Qt::Uninitialized);
    const std::uint8_t* in = bits.data();
    for (char& byte : bytes) {
        unsigned value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 1) | (*in++ & 1);
        byte = static_cast<char>(value);
    }
    return quenvale::decode_utf8(bytes);
}
