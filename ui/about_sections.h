// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quenvale {

// One box of the About screen: its title and the lines of its body.
struct AboutSection {
    QString title;
    QStringList lines;
};

// The About screen's help text about the methods, capacities and safe use, in order, in the language
// loaded at the time of the call.
QList<AboutSection> about_sections();

} // namespace quenvale
