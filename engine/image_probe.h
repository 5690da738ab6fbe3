#pragma once

#include <QString>

// What a picture's header says, read without decoding any pixel.
struct ImageHeader {
    qint64 width = 0;
    qint64 height = 0;
    int channels = 0; // as stored: grey, palette or bilevel 1, grey with alpha 2, RGB 3, RGBA or CMYK 4
};

// Opens the picture at path by its content. Qt's readers give the size; the stored channel
// count comes from Qt where it can tell, and from the format's own header bytes where it
// cannot (GIF, PNG, TIFF, WebP). Returns an empty text on success, otherwise the reason.
QString read_image_header(const QString& path, ImageHeader* header);
