// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

namespace quenvale {

// Shows the window's texts in locale's language from now on, replacing the language loaded before,
// with Qt's own texts (dialog buttons) where Qt ships them. Returns false, leaving the English
// texts, when the program has no translation for locale. Widgets built earlier keep their texts.
bool load_translation(const QLocale& locale);

} // namespace quenvale
