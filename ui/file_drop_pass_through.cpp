// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_drop_pass_through.h"

#include "dropped_local_path.h"

#include <QDragEnterEvent>

namespace quenvale {

bool FileDropPassThrough::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::DragEnter)
        return QObject::eventFilter(watched, event);
    auto* drag = static_cast<QDragEnterEvent*>(event);
    if (dropped_local_path(drag->mimeData()).isEmpty())
        return false;
    // Refused here, the drag goes on to the parents; the widget that takes it also gets the drop.
    drag->ignore();
    return true;
}

} // namespace quenvale
