// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a child process tells the benchmark: the seconds its work took and the peak resident
// size of this process image alone, which, unlike the parent's rusage figure, starts afresh at
// exec. Returns the child's exit status.
int report_child_figures(double seconds);
