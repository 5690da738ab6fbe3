// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_report.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>

namespace {

long peak_kilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int report_child_figures(double seconds) {
    std::printf("%.9f %ld\n", seconds, peak_kilobytes());
    return 0;
}
