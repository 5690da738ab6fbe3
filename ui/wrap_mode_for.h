// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <QTextOption>

namespace quenvale {

// Longer than this, a run of text without white space is broken anywhere.
constexpr qsizetype LONGEST_WORD = 1000;

// How an editor should wrap text. Wrapping at word boundaries searches each line's whole
// paragraph for a boundary when a word does not fit, so a long run without one (an encoded
// key, a hash list) takes time that grows with the square of its length: over a minute for
// 880 KB. Such text is broken anywhere, which is how that run would end up broken anyway.
QTextOption::WrapMode wrap_mode_for(QStringView text);

} // namespace quenvale
