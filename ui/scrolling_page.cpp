// SPDX-License-Identifier: GPL-3.0-or-later
#include "scrolling_page.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace quenvale {

QWidget* scrolling_page(QWidget* screen) {
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(screen);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The screen's own controls take the focus, not the frame around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    layout->addWidget(scroll);
    return page;
}

} // namespace quenvale
