// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_text.h"

#include <QTextDocument>
#include <QTextEdit>

namespace quenvale {

namespace {

// How the document marks the start and end of a frame inside its raw text.
constexpr char16_t BEGINNING_OF_FRAME = 0xFDD0;
constexpr char16_t END_OF_FRAME = 0xFDD1;

} // namespace

QString editor_text(const QTextEdit* edit) {
    QString text = edit->document()->toRawText();
    for (QChar& c : text) {
        const char16_t unit = c.unicode();
        if (unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator || unit == BEGINNING_OF_FRAME ||
            unit == END_OF_FRAME)
            c = u'\n';
    }
    return text;
}

} // namespace quenvale
