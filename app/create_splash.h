// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QSplashScreen>

#include <functional>
#include <memory>

namespace quenvale {

// The start-up splash screen: splash.png from the resource folder (or a plain dark surface)
// with the program's name near the top and the maker's near the bottom. Returns null after
// printing one "Splash error:" line when it cannot be built; start-up then goes on without it.
std::unique_ptr<QSplashScreen> create_splash();

// The picture create_splash shows. Throws std::runtime_error when it cannot be painted.
QPixmap splash_picture();

// Wraps a picture builder into a splash screen, turning any failure into the one console line.
std::unique_ptr<QSplashScreen> splash_from(const std::function<QPixmap()>& build_picture);

} // namespace quenvale
