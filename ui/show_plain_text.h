// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTextEdit;

namespace quenvale {

// Fills an editor with plain text, wrapped as wrap_mode_for chooses and laid out once, at the
// width it is shown at.
void show_plain_text(QTextEdit* edit, const QString& text);

} // namespace quenvale
