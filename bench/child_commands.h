// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The work one child process does, timed by the child itself so that process start-up
// stays out of the figure. Prints the seconds on standard output and returns the exit
// status; a failed operation prints its reason and returns non-zero.
int run_child_command(const QStringList& args);
