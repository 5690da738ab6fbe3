// SPDX-License-Identifier: GPL-3.0-or-later
#include "fix_sudo_display.h"
#include "start_up.h"

int main(int argc, char* argv[]) {
    quenvale::_fix_sudo_display();
    return quenvale::start_up(argc, argv);
}
