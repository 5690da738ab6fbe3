#pragma once

#include <QImage>
#include <QString>

// Pictures with more pixels than this are refused before any pixel is decoded.
constexpr qint64 MAX_IMAGE_PIXELS = 250'000'000;

// Reads the picture at path, its format decided by content and not by name, and converts
// its first frame to 8-bit RGB; an alpha channel is dropped as it stands, without blending.
// Returns an empty text on success, otherwise the reason.
QString load_rgb_image(const QString& path, QImage* image);
