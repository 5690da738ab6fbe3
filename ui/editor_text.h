// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTextEdit;

namespace quenvale {

// The editor's text with its line breaks as line feeds. QTextEdit::toPlainText() also turns
// no-break spaces into ordinary ones, which would change a message behind the user's back.
QString editor_text(const QTextEdit* edit);

} // namespace quenvale
