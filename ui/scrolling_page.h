// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace quenvale {

// Gives screen a page that scrolls when the window offers less height than the page needs, so
// that its editors are never squeezed under their neighbours, and returns that page: the screen
// builds its layout on it. The screen itself stays what its tab shows.
QWidget* scrolling_page(QWidget* screen);

} // namespace quenvale
