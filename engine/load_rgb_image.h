// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QImage>
#include <QString>

namespace quenvale {

// Pictures with more pixels than this are refused before any pixel is decoded.
constexpr qint64 MAX_IMAGE_PIXELS = 250'000'000;

// PNG, BMP, GIF and TIFF pack no more pixels into a byte of file than deflate on a one-bit
// image (1032 bytes from one, eight pixels a byte). A header that declares more describes
// pixels the file does not hold; some readers would still allocate and walk all of them.
// Lossless WebP codes a flat picture far tighter, so it is not held to this.
constexpr qint64 MAX_PIXELS_PER_FILE_BYTE = 8 * 1032;

// Reads the picture at path, its format decided by content and not by name, and gives its
// first frame as RGB32 or ARGB32 (8 bits a channel, colours as stored); callers leave the
// alpha byte out, which drops it without blending. The 32-bit forms Qt's readers produce
// for photos are kept as read, so a large picture is neither copied nor converted.
Status load_rgb_image(const QString& path, QImage* image);

} // namespace quenvale
