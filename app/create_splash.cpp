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

QPixmap plain_surface(qreal ratio) {
    QPixmap surface(QSize(SPLASH_WIDTH, SPLASH_HEIGHT) * ratio);
    surface.setDevicePixelRatio(ratio);
    surface.fill(QColor(20, 20, 20));
    return surface;
}

QPixmap background(qreal ratio) {
    const QString path = _resource_path(QStringLiteral("splash.png"));
    if (!QFile::exists(path)) {
        return plain_surface(ratio);
    }
    QPixmap picture(path);
    if (picture.isNull()) {
        return plain_surface(ratio);
    }
    const QSize size(SPLASH_WIDTH, SPLASH_HEIGHT);
    if (picture.size() != size * ratio) {
        picture = picture.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
    QPixmap picture = background(device_pixel_ratio());
    // Painted in the picture's own units: the same at any device pixel ratio.
    const QRect whole(QPoint(0, 0), picture.deviceIndependentSize().toSize());
    QPainter painter;
    if (!painter.begin(&picture)) {
        throw std::runtime_error("cannot paint on a " + std::to_string(picture.width()) + " x " +
                                 std::to_string(picture.height()) + " picture");
    }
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
