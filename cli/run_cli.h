// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The companion's whole behaviour: arguments as the raw bytes of argv.
// Returns the exit status: 0 success, 1 the operation failed, 2 a usage error or a message
// that is not valid UTF-8, 128 + the signal's number when SIGINT, SIGTERM or SIGHUP stopped it.
int run_cli(int argc, char** argv);
