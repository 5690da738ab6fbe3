#include "info_tab.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

namespace {

struct Section {
    QString title;
    QStringList lines;
};

QList<Section> sections() {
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

} // namespace

InfoTab::InfoTab(QWidget* parent) : QWidget(parent) {
    _build_ui();
}

void InfoTab::_build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setSpacing(12);
    for (const Section& section : sections()) {
        auto* box = new QGroupBox(section.title, content);
        auto* box_layout = new QVBoxLayout(box);
        // Plain text keeps the bodies' line breaks and indentation and never reads them as markup.
        auto* body = new QLabel(section.lines.join(u'\n'), box);
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setObjectName(QStringLiteral("sub_label"));
        box_layout->addWidget(body);
        content_layout->addWidget(box);
    }
    content_layout->addStretch();
    scroll->setWidget(content);
}
