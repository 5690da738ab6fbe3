// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line_arguments.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "wide_to_utf8.h"

#include <cwchar>
#include <windows.h>

// Needs the types <windows.h> declares.
#include <shellapi.h>
#endif

namespace quenvale {

#ifdef Q_OS_WIN

QByteArrayList command_line_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    QByteArrayList arguments;
    for (int i = 1; wide != nullptr && i < count; ++i)
        arguments << wide_to_utf8(wide[i], qsizetype(std::wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
}

#else

QByteArrayList command_line_arguments(int argc, char** argv) {
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

#endif

} // namespace quenvale
