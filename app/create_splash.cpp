// SPDX-License-Identifier: GPL-3.0-or-later
#include "create_splash.h"

#include "app_info.h"
#include "resource_path.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <iostream>
#include <stdexcept>

namespace quenvale {

namespace {

constexpr int SPLASH_WIDTH = 800;
constexpr int SPLASH_HEIGHT = 600;

// The splash is drawn in device pixels, so that it is sharp on a scaled screen.
qreal device_pixel_ratio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// The design shrinks to fit a screen whose free area is smaller than it (a small screen, or a
// large scale factor), so that the names are not cut off; it never grows.
qreal fit_scale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize free = screen ? screen->availableGeometry().size() : QSize();
    if (free.isEmpty())
        return 1.0;
    return std::min({1.0, qreal(free.width()) / SPLASH_WIDTH, qreal(free.height()) / SPLASH_HEIGHT});
}

// The design's size in one colour, at `ratio` device pixels to a screen unit and `scale` screen
// units to a design unit.
QPixmap plain_surface(qreal ratio, qreal scale) {
    QPixmap surface(QSize(SPLASH_WIDTH, SPLASH_HEIGHT) * (ratio * scale));
    surface.setDevicePixelRatio(ratio);
    surface.fill(QColor(20, 20, 20));
    return surface;
}

QPixmap background(qreal ratio, qreal scale) {
    const QString path = _resource_path(QStringLiteral("splash.png"));
    if (!QFile::exists(path)) {
        return plain_surface(ratio, scale);
    }
    QPixmap picture(path);
    if (picture.isNull()) {
        return plain_surface(ratio, scale);
    }
    const QSize size = QSize(SPLASH_WIDTH, SPLASH_HEIGHT) * (ratio * scale);
    if (picture.size() != size) {
        picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

void draw_centred(QPainter& painter, const QRect& band, int point_size, const QString& text) {
    QFont font(QStringLiteral("Courier"), point_size);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(band, Qt::AlignCenter, text);
}

} // namespace

QPixmap splash_picture() {
    const qreal scale = fit_scale();
    QPixmap picture = background(device_pixel_ratio(), scale);
    // Painted in design units: the same at any device pixel ratio and on any screen.
    const QRect whole(QPoint(0, 0), (picture.deviceIndependentSize() / scale).toSize());
    QPainter painter;
    if (!painter.begin(&picture)) {
        throw std::runtime_error("cannot paint on a " + std::to_string(picture.width()) + " x " +
                                 std::to_string(picture.height()) + " picture");
    }
    painter.scale(scale, scale);
    painter.setPen(QColor(255, 255, 255));

    QRect title = whole;
    title.setTop(40);
    title.setBottom(100);
    draw_centred(painter, title, 38, APP_NAME);

    QRect footer = whole;
    footer.setTop(whole.height() - 100);
    footer.setBottom(whole.height() - 50);
    draw_centred(painter, footer, 14, ORG_NAME);

    painter.end();
    return picture;
}

std::unique_ptr<QSplashScreen> splash_from(const std::function<QPixmap()>& build_picture) {
    try {
        return std::make_unique<QSplashScreen>(build_picture(), Qt::WindowStaysOnTopHint);
    } catch (const std::exception& error) {
        std::cout << "Splash error: " << error.what() << std::endl;
    }
    return nullptr;
}

std::unique_ptr<QSplashScreen> create_splash() {
    return splash_from(splash_picture);
}

} // namespace quenvale
