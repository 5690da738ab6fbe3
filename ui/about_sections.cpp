// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_sections.h"

#include <QCoreApplication>

namespace quenvale {

namespace {

// Each body is one text, so that a translation may break its lines where its own words need it.
struct SourceSection {
    const char* title;
    const char* body;
};

const SourceSection SECTIONS[] = {
    {QT_TRANSLATE_NOOP("AboutSections", "What is Steganography?"),
     QT_TRANSLATE_NOOP("AboutSections",
                       "Steganography is the art of hiding information inside other data so that the very existence "
                       "of the message is concealed. Unlike encryption, which makes data unreadable, steganography "
                       "makes it invisible.")},
    {QT_TRANSLATE_NOOP("AboutSections", "Supported Methods"),
     QT_TRANSLATE_NOOP("AboutSections", "IMAGE (PNG, BMP, TIFF, GIF, WEBP)\n"
                                        "  → LSB (Least Significant Bit) encoding in RGB channels.\n"
                                        "  → 1 bit per channel = 3 bits per pixel. Visually imperceptible.\n"
                                        "  → JPEG carriers are auto-converted to PNG (lossless required).\n"
                                        "\n"
                                        "AUDIO (WAV)\n"
                                        "  → LSB encoding in raw audio samples (8-bit or 16-bit PCM).\n"
                                        "  → Inaudible difference in playback.\n"
                                        "\n"
                                        "TEXT (TXT, MD, HTML, CSV, JSON, code files…)\n"
                                        "  → Zero-width Unicode characters (U+200C / U+200D) injected\n"
                                        "    after first character. Invisible in most viewers/editors.\n"
                                        "\n"
                                        "BINARY (any other file)\n"
                                        "  → Message appended after EOF with a magic marker.\n"
                                        "  → File remains fully functional for its original purpose.")},
    {QT_TRANSLATE_NOOP("AboutSections", "Capacity Guide"),
     QT_TRANSLATE_NOOP("AboutSections", "A 1920×1080 PNG holds ≈ 777 KB of hidden text.\n"
                                        "A 44100 Hz, 16-bit, 1-min WAV holds ≈ 330 KB.\n"
                                        "Text and binary files have essentially unlimited capacity.")},
    {QT_TRANSLATE_NOOP("AboutSections", "Tips"),
     QT_TRANSLATE_NOOP("AboutSections", "• Always distribute the OUTPUT file, never the carrier.\n"
                                        "• Lossless formats (PNG, WAV, BMP) are safest for LSB.\n"
                                        "• Re-encoding or recompressing a steg image DESTROYS the message.\n"
                                        "• For maximum deniability, keep message short relative to file size.\n"
                                        "• Binary append survives most file operations but is detectable\n"
                                        "  by a hex editor — use image/audio LSB for covert operations.")},
};

} // namespace

QList<AboutSection> about_sections() {
    QList<AboutSection> sections;
    for (const SourceSection& source : SECTIONS) {
        sections.append({QCoreApplication::translate("AboutSections", source.title),
                         QCoreApplication::translate("AboutSections", source.body).split(u'\n')});
    }
    return sections;
}

} // namespace quenvale
