// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

// A one-line percentage bar redrawn in place on a terminal.
class ProgressBar final {
public:
    explicit ProgressBar(std::FILE* terminal);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void show(int percent);

private:
    std::FILE* _terminal;
    int _shown = -1;
};
