// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_sections.h"

namespace quenvale {

QList<AboutSection> about_sections() {
    return {
        {QStringLiteral("What is Steganography?"),
         {QStringLiteral("Steganography is the art of hiding information inside other data so that the very existence "
                         "of the message is concealed. Unlike encryption, which makes data unreadable, steganography "
                         "makes it invisible.")}},
        {QStringLiteral("Supported Methods"),
         {
             QStringLiteral("IMAGE (PNG, BMP, TIFF, GIF, WEBP)"),
             QStringLiteral("  → LSB (Least Significant Bit) encoding in RGB channels."),
             QStringLiteral("  → 1 bit per channel = 3 bits per pixel. Visually imperceptible."),
             QStringLiteral("  → JPEG carriers are auto-converted to PNG (lossless required)."),
             QString(),
             QStringLiteral("AUDIO (WAV)"),
             QStringLiteral("  → LSB encoding in raw audio samples (8-bit or 16-bit PCM)."),
             QStringLiteral("  → Inaudible difference in playback."),
             QString(),
             QStringLiteral("TEXT (TXT, MD, HTML, CSV, JSON, code files…)"),
             QStringLiteral("  → Zero-width Unicode characters (U+200C / U+200D) injected"),
             QStringLiteral("    after first character. Invisible in most viewers/editors."),
             QString(),
             QStringLiteral("BINARY (any other file)"),
             QStringLiteral("  → Message appended after EOF with a magic marker."),
             QStringLiteral("  → File remains fully functional for its original purpose."),
         }},
        {QStringLiteral("Capacity Guide"),
         {
             QStringLiteral("A 1920×1080 PNG holds ≈ 777 KB of hidden text."),
             QStringLiteral("A 44100 Hz, 16-bit, 1-min WAV holds ≈ 330 KB."),
             QStringLiteral("Text and binary files have essentially unlimited capacity."),
         }},
        {QStringLiteral("Tips"),
         {
             QStringLiteral("• Always distribute the OUTPUT file, never the carrier."),
             QStringLiteral("• Lossless formats (PNG, WAV, BMP) are safest for LSB."),
             QStringLiteral("• Re-encoding or recompressing a steg image DESTROYS the message."),
             QStringLiteral("• For maximum deniability, keep message short relative to file size."),
             QStringLiteral("• Binary append survives most file operations but is detectable"),
             QStringLiteral("  by a hex editor — use image/audio LSB for covert operations."),
         }},
    };
}

} // namespace quenvale
