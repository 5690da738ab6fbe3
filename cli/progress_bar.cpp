// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_bar.h"

#include <algorithm>
#include <string>

namespace {
constexpr int WIDTH = 30;
}

ProgressBar::ProgressBar(std::FILE* terminal) : _terminal(terminal) {}

ProgressBar::~ProgressBar() {
    if (_shown >= 0)
        std::fputs("\n", _terminal);
}

void ProgressBar::show(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == _shown)
        return;
    _shown = percent;
    const int filled = percent * WIDTH / 100;
    const std::string bar = std::string(filled, '#') + std::string(WIDTH - filled, '.');
    std::fprintf(_terminal, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(_terminal);
}
