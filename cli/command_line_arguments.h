// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>

namespace quenvale {

// The program's arguments, without its own name, as the exact bytes the companion works on. On
// Windows they are read from the UTF-16 command line and given as UTF-8 (argv holds them in the
// ANSI code page, which loses every character outside it); elsewhere they are argv's bytes.
QByteArrayList command_line_arguments(int argc, char** argv);

} // namespace quenvale
