// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon and splash picture. Run it after changing the drawing:
//   draw_artwork RESOURCES_FOLDER
// and commit the pictures it writes (icon.png, icon.ico, splash.png, and the menu icons in icons/).

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSvgGenerator>

#include <cstdio>

namespace {

const QColor BACKGROUND(20, 20, 20);
const QColor DARK_RED(0x8b, 0x00, 0x00);
const QColor RED(0xcc, 0x00, 0x00);

// A square of low-bit "pixels" with an eye in it: what the program does, hiding in plain sight.
void paint_emblem(QPainter& painter, const QRectF& box) {
    const qreal size = box.width();
    painter.save();
    painter.translate(box.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    painter.fillPath(rounded, QColor(26, 26, 26));

    // Cells are cut to the rounded square rather than clipped, so that the SVG writer, which drops clipping,
    // draws the same shape.
    QRandomGenerator bits(7);
    const int cells = 8;
    const qreal cell = size / cells;
    for (int row = 0; row < cells; ++row)
        for (int col = 0; col < cells; ++col)
            if (bits.bounded(2)) {
                QPainterPath square;
                square.addRect(QRectF(col * cell + cell * 0.12, row * cell + cell * 0.12, cell * 0.76, cell * 0.76));
                painter.fillPath(square.intersected(rounded), QColor(42, 42, 42));
            }

    QPainterPath eye;
    eye.moveTo(size * 0.08, size * 0.5);
    eye.quadTo(size * 0.5, size * 0.08, size * 0.92, size * 0.5);
    eye.quadTo(size * 0.5, size * 0.92, size * 0.08, size * 0.5);
    painter.setPen(QPen(RED, size * 0.045));
    painter.setBrush(QColor(17, 17, 17));
    painter.drawPath(eye);

    QRadialGradient iris(QPointF(size * 0.5, size * 0.5), size * 0.17);
    iris.setColorAt(0, RED);
    iris.setColorAt(1, DARK_RED);
    painter.setPen(Qt::NoPen);
    painter.setBrush(iris);
    painter.drawEllipse(QPointF(size * 0.5, size * 0.5), size * 0.17, size * 0.17);
    painter.setBrush(QColor(10, 10, 10));
    painter.drawEllipse(QPointF(size * 0.5, size * 0.5), size * 0.07, size * 0.07);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(QPointF(size * 0.56, size * 0.44), size * 0.025, size * 0.025);

    painter.setPen(QPen(QColor(0x3a, 0x3a, 0x3a), size * 0.02));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
    painter.restore();
}

QImage draw_icon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    paint_emblem(painter, QRectF(0, 0, size, size));
    return icon;
}

// The scalable menu icon: the same drawing, written as SVG.
bool save_svg_icon(const QString& path) {
    const int size = 256;
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(size, size));
    svg.setViewBox(QRect(0, 0, size, size));
    svg.setTitle(QStringLiteral("Quenvale"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    paint_emblem(painter, QRectF(0, 0, size, size));
    return painter.end();
}

// The title and maker are painted over this at start-up, in the bands y 40-100 and
// 500-550, so those stay calm.
QImage draw_splash() {
    QImage splash(800, 600, QImage::Format_RGB32);
    QPainter painter(&splash);
    QLinearGradient shade(0, 0, 0, 600);
    shade.setColorAt(0, BACKGROUND);
    shade.setColorAt(0.5, QColor(30, 14, 14));
    shade.setColorAt(1, BACKGROUND);
    painter.fillRect(splash.rect(), shade);

    QRandomGenerator bits(11);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    for (int y = 130; y < 470; y += 16) {
        QString row;
        for (int i = 0; i < 110; ++i)
            row += bits.bounded(2) ? u'1' : u'0';
        painter.setPen(QColor(60, 24, 24, 90 + bits.bounded(60)));
        painter.drawText(10, y, row);
    }
    paint_emblem(painter, QRectF(290, 150, 220, 220));
    painter.setPen(QColor(0x88, 0x88, 0x88));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
    painter.drawText(QRect(0, 400, 800, 30), Qt::AlignCenter, QStringLiteral("hide a message in plain sight"));
    painter.setPen(QPen(RED, 2));
    painter.drawLine(300, 440, 500, 440);
    return splash;
}

bool save(const QImage& image, const QString& path, const char* format) {
    if (image.save(path, format))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_artwork RESOURCES_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + u'/';
    bool ok = save(draw_icon(256), folder + QStringLiteral("icon.png"), "png") &&
              save(draw_icon(64), folder + QStringLiteral("icon.ico"), "ico") &&
              save(draw_splash(), folder + QStringLiteral("splash.png"), "png") &&
              save_svg_icon(folder + QStringLiteral("icons/quenvale.svg"));
    // Each menu size is drawn at that size rather than scaled, so that small icons stay sharp.
    for (const int size : {16, 32, 48, 64, 128, 256})
        ok = ok && save(draw_icon(size), folder + QStringLiteral("icons/quenvale-%1.png").arg(size), "png");
    return ok ? 0 : 1;
}
