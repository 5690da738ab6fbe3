// SPDX-License-Identifier: GPL-3.0-or-later
#include "show_plain_text.h"

#include "wrap_mode_for.h"

#include <QTextEdit>

namespace quenvale {

void show_plain_text(QTextEdit* edit, const QString& text) {
    edit->setWordWrapMode(wrap_mode_for(text));
    // The editor lays its text out at the viewport's width. Filled while the scroll bar is hidden,
    // a long text is laid out without it, then all over again when the bar appears and narrows the
    // viewport; for a long paragraph each pass is a long wait. With the bar held out during the fill
    // there is one pass, and a text that fits lets it go again at the cost of a short one.
    const Qt::ScrollBarPolicy policy = edit->verticalScrollBarPolicy();
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setPlainText(text);
    edit->setVerticalScrollBarPolicy(policy);
}

} // namespace quenvale
