// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>

// The companion's whole behaviour, given its arguments' bytes (command_line_arguments).
// Returns the exit status: 0 success, 1 the operation failed, 2 a usage error or a message
// that is not valid UTF-8, 128 + the signal's number when SIGINT, SIGTERM or SIGHUP stopped it.
int run_cli(const QByteArrayList& arguments);
