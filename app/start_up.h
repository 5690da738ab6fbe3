// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <chrono>

class QApplication;
class QSplashScreen;

namespace quenvale {

// Shown one after another on the splash screen while the program starts; translated when shown.
extern const std::array<const char*, 5> STARTUP_MESSAGES;

// How long each start-up message stays on the splash screen.
constexpr std::chrono::milliseconds STARTUP_PAUSE{350};

// Names, style sheet and icon of the application object.
void prepare_application(QApplication& app);

// Steps through the start-up messages, pausing after each one, with or without a splash screen.
void play_start_up_messages(QSplashScreen* splash, std::chrono::milliseconds pause);

// The whole start-up: application object, splash sequence, main window, event loop.
// Returns the event loop's exit status.
int start_up(int& argc, char** argv);

} // namespace quenvale
