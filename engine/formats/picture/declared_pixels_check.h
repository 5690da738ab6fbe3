// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QString>

class QFile;
class QImageReader;

namespace quenvale {

// PNG, BMP, GIF and TIFF pack no more pixels into a byte of file than deflate on a one-bit
// image (1032 bytes from one, eight pixels a byte). A header that declares more describes
// pixels the file does not hold; some readers would still allocate and walk all of them.
// Lossless WebP codes a flat picture far tighter, so it is not held to this.
constexpr qint64 MAX_PIXELS_PER_FILE_BYTE = 8 * 1032;

// The one rule, for the capacity estimate and for reading the pixels alike, that a picture's
// header must pass before anything trusts it: it declares some pixels, no more pixel values than
// its file can hold, and, for an uncompressed BMP, all of its pixel data is present (Qt's reader
// would make up black rows for a missing part). reader is open on file.
Status check_declared_pixels(const QString& path, QFile& file, QImageReader& reader);

// The part of that rule a reader of its own applies to the pixel values (pixels × samples) a
// header declares; shown is the file's name for the text.
Status check_pixel_values(const QString& shown, qint64 values, qint64 file_size);

} // namespace quenvale
