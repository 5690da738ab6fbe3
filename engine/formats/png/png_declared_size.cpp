// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png/png_declared_size.h"

#include "formats/picture/declared_pixels_check.h"
#include "formats/picture/image_width.h"

namespace quenvale {

Status check_png_declared_size(const QString& shown, qint64 width, qint64 height, qint64 file_size) {
    if (Status status = check_pixel_values(shown, width * height, file_size); !status.ok())
        return status;
    return check_image_width(shown, width, height);
}

} // namespace quenvale
