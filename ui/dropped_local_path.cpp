// SPDX-License-Identifier: GPL-3.0-or-later
#include "dropped_local_path.h"

#include <QMimeData>
#include <QUrl>

namespace quenvale {

QString dropped_local_path(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace quenvale
