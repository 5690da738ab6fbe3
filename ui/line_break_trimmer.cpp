// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_break_trimmer.h"

#include <algorithm>

namespace quenvale {

namespace {

bool is_line_break(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return true;
    default:
        return false;
    }
}

} // namespace

QValidator::State LineBreakTrimmer::validate(QString& input, int& pos) const {
    qsizetype start = 0;
    while (start < input.size() && is_line_break(input.at(start)))
        ++start;
    qsizetype end = input.size();
    while (end > start && is_line_break(input.at(end - 1)))
        --end;
    if (start > 0 || end < input.size()) {
        input = input.mid(start, end - start);
        pos = static_cast<int>(std::clamp<qsizetype>(pos - start, 0, input.size()));
    }
    return Acceptable;
}

} // namespace quenvale
