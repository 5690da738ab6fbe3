// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Animated WebPs built around frames that Qt codes as still pictures, for the first frame's reader
// and the refusals of an animation.

#include "fixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

namespace fixtures {

inline QByteArray webp_still(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "webp", quality);
    return bytes;
}

inline QByteArray le24(quint32 value) {
    return le32(value).left(3);
}

struct AnimationFrame {
    QPoint at; // even, as the format stores offsets in halves
    QImage image;
    int quality;
};

// An animated WebP on a canvas of the given size, its frames coded as Qt codes a still picture
// (the chunks after a still's extended header are a frame's data as it stands), drawn over the
// ones before.
inline QByteArray animated_webp(QSize canvas, bool alpha, const QList<AnimationFrame>& frames) {
    QByteArray body = riff_chunk("VP8X", QByteArray(1, char(0x02 | (alpha ? 0x10 : 0))) + QByteArray(3, '\0') +
                                             le24(quint32(canvas.width() - 1)) + le24(quint32(canvas.height() - 1)));
    body += riff_chunk("ANIM", le32(0xff204060u) + le16(0));
    for (const AnimationFrame& frame : frames) {
        QByteArray still = webp_still(frame.image, frame.quality).mid(12);
        if (still.startsWith("VP8X"))
            still = still.mid(18);
        body += riff_chunk("ANMF", le24(quint32(frame.at.x() / 2)) + le24(quint32(frame.at.y() / 2)) +
                                       le24(quint32(frame.image.width() - 1)) +
                                       le24(quint32(frame.image.height() - 1)) + le24(100) + char(0) + still);
    }
    return "RIFF" + le32(quint32(4 + body.size())) + "WEBP" + body;
}

} // namespace fixtures
