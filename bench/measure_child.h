// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <vector>

// One run of a sub-command in a fresh copy of this program: the time the child measured
// around its own work, and the peak resident size of the child's process image.
struct ChildRun {
    double seconds = 0;
    qint64 peak_bytes = 0;
};

// Runs `program --child args...` and waits for it. Aborts the benchmark with a message
// when the child fails, since a figure from a failed run would mislead.
ChildRun run_child(const QString& program, const QStringList& args);

// The median of runs, by time and by peak memory separately.
ChildRun median_of(std::vector<ChildRun> runs);

// Runs `program --child args...` times times, saying so on stderr, and gives their median.
ChildRun median_child_run(const QString& program, const QStringList& args, int times);
