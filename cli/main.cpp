// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line_arguments.h"
#include "run_cli.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char** argv) {
    // Nothing may end the companion with an uncaught exception; what gets here is reported.
    try {
        // The application object lets Qt find image plug-ins in the program's folder; its own argument
        // handling is unused.
        QCoreApplication app(argc, argv);
        return run_cli(quenvale::command_line_arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        std::fputs("quenvale-cli: not enough memory.\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quenvale-cli: unexpected failure: %s\n", e.what());
    } catch (...) {
        std::fputs("quenvale-cli: unexpected failure.\n", stderr);
    }
    return 1;
}
