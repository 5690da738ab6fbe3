// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_table.h"

#include <cstdio>

namespace {

QString duration(double seconds) {
    if (seconds < 0.01)
        return QString::number(seconds * 1000, 'f', 3) + QStringLiteral(" ms");
    return QString::number(seconds, 'f', 3) + QStringLiteral(" s");
}

QString megabytes(qint64 bytes) {
    if (bytes < 0)
        return QStringLiteral("—");
    return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

void print_line(const QStringList& cells, const std::vector<int>& widths) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i)
        line += (i == 0 ? cells[i].leftJustified(widths[i]) : cells[i].rightJustified(widths[i])) + u' ';
    std::printf("| %s|\n", qPrintable(line));
}

} // namespace

void print_table(const std::vector<TableRow>& rows, qint64 resting_bytes) {
    const std::vector<int> widths = {34, 10, 30, 10, 6, 9, 9, 9, 9, 9};
    print_line({QStringLiteral("operation"), QStringLiteral("median"), QStringLiteral("floor"),
                QStringLiteral("floor med."), QStringLiteral("ratio"), QStringLiteral("output"),
                QStringLiteral("floor out"), QStringLiteral("peak"), QStringLiteral("floor pk"),
                QStringLiteral("mem/unit")},
               widths);
    for (const TableRow& row : rows) {
        const bool floored = !row.floor.isEmpty();
        const double above = double(row.measured.peak_bytes - resting_bytes);
        print_line(
            {row.operation, duration(row.measured.seconds), floored ? row.floor : QStringLiteral("—"),
             floored ? duration(row.floor_measured.seconds) : QStringLiteral("—"),
             floored ? QString::number(row.measured.seconds / row.floor_measured.seconds, 'f', 2) : QStringLiteral("—"),
             megabytes(row.output_bytes), floored ? megabytes(row.floor_output_bytes) : QStringLiteral("—"),
             megabytes(row.measured.peak_bytes),
             floored ? megabytes(row.floor_measured.peak_bytes) : QStringLiteral("—"),
             row.units > 0 ? QString::number(above / double(row.units), 'f', 2) + u' ' + row.unit
                           : QStringLiteral("—")},
            widths);
    }
}
