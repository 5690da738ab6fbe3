// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace quenvale {

// Installed on a text editor's viewport: a dragged local file passes on to the widgets behind
// the editor, so that it reaches the window's drop handling instead of landing in the editor as
// an address. Dragged text still goes into the editor.
class FileDropPassThrough final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quenvale
