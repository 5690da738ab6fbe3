#pragma once

#include <QImage>
#include <QString>

// Pictures with more pixels than this are refused before any pixel is decoded.
constexpr qint64 MAX_IMAGE_PIXELS = 250'000'000;

// No supported coding packs more pixels into a byte of file than deflate on a one-bit image
// (1032 bytes from one, eight pixels a byte). A header that declares more describes pixels
// the file does not hold; some readers would still allocate and walk all of them.
constexpr qint64 MAX_PIXELS_PER_FILE_BYTE = 8 * 1032;

// Reads the picture at path, its format decided by content and not by name, and converts
// its first frame to 8-bit RGB; an alpha channel is dropped as it stands, without blending.
// Returns an empty text on success, otherwise the reason.
QString load_rgb_image(const QString& path, QImage* image);
