// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QString>

namespace quenvale {

// What a picture's header says, read without decoding any pixel.
struct ImageHeader {
    qint64 width = 0;
    qint64 height = 0;
    int channels = 0; // as stored: grey, palette or bilevel 1, grey with alpha 2, RGB 3, RGBA or CMYK 4
};

// Opens the picture at path by its content. Qt's readers give the size and, for most forms,
// the stored channel count; grey with alpha in PNG and TIFF is read from the file's own
// header, GIF always stores a palette and WebP always colour.
Status read_image_header(const QString& path, ImageHeader* header);

} // namespace quenvale
