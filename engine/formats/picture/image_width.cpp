// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/image_width.h"

#include "group_thousands.h"

namespace quenvale {

Status check_image_width(const QString& shown, qint64 width, qint64 height) {
    if (width <= MAX_IMAGE_WIDTH)
        return {};
    return QStringLiteral("Image too wide: %1 is %2 × %3 pixels, wider than the limit of %4 pixels a row.")
        .arg(shown, group_thousands(width), group_thousands(height), group_thousands(MAX_IMAGE_WIDTH));
}

} // namespace quenvale
