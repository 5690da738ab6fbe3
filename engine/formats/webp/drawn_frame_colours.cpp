// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/webp/drawn_frame_colours.h"

#include <QImage>
#include <QPainter>

#include <vector>

namespace quenvale {

namespace {

// Draws each pair of alpha and value once through Qt's painter and keeps what remains as a table,
// one for each way of drawing, so callers look colours up instead of painting.
std::vector<uchar> draw_every_pair(QPainter::CompositionMode mode) {
    QImage pairs(256, 256, QImage::Format_ARGB32);
    for (int alpha = 0; alpha < 256; ++alpha) {
        auto* row = reinterpret_cast<QRgb*>(pairs.scanLine(alpha));
        for (int value = 0; value < 256; ++value)
            row[value] = qRgba(value, value, value, alpha);
    }
    QImage canvas(256, 256, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        // This scope ends the painter before the canvas's rows are read.
        QPainter painter(&canvas);
        painter.setCompositionMode(mode);
        painter.drawImage(0, 0, pairs);
    }
    std::vector<uchar> drawn(256 * 256);
    for (int alpha = 0; alpha < 256; ++alpha) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(alpha));
        // The pixels are grey, so red stands for every channel: alpha 2, value 10 goes to entry
        // 522.
        for (int value = 0; value < 256; ++value)
            drawn[size_t(alpha * 256 + value)] = uchar(qRed(row[value]));
    }
    return drawn;
}

} // namespace

const uchar* drawn_frame_colours(bool blend) {
    // Both tables are built on the first call and kept, so the pointers stay valid.
    static const std::vector<uchar> blended = draw_every_pair(QPainter::CompositionMode_SourceOver);
    static const std::vector<uchar> replaced = draw_every_pair(QPainter::CompositionMode_Source);
    return blend ? blended.data() : replaced.data();
}

} // namespace quenvale
