// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measure_child.h"

#include <QString>

#include <vector>

// One line of the table: an operation beside its floor.
struct TableRow {
    QString operation;
    ChildRun measured;
    qint64 output_bytes = -1; // -1: writes nothing
    QString floor;            // empty: no floor
    ChildRun floor_measured;
    qint64 floor_output_bytes = -1;
    qint64 units = 0; // pixels or carrier bytes, for memory per unit
    QString unit;     // how memory per unit reads: "B/px" (bytes a pixel) or "B/B" (bytes a carrier byte)
};

// Prints the rows as a fixed-width table; memory per unit is the peak above the resting size.
void print_table(const std::vector<TableRow>& rows, qint64 resting_bytes);
