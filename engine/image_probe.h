#pragma once

#include <QString>

// What a picture's header says, read without decoding any pixel.
struct ImageHeader {
    qint64 width = 0;
    qint64 height = 0;
    int channels = 0; // as stored: grey, palette or bilevel 1, grey with alpha 2, RGB 3, RGBA or CMYK 4
};

// Opens the picture at path by its content. Qt's readers give the size and, for most forms,
// the stored channel count; grey with alpha in PNG and TIFF is read from the file's own
// header, GIF always stores a palette and WebP always colour. Returns an empty text on
// success, otherwise the reason.
QString read_image_header(const QString& path, ImageHeader* header);

// The most samples per pixel that the first directory of the TIFF file at path declares; 1 when
// it declares none or cannot be read. The TIFF decoder sizes its buffers by it.
qint64 tiff_samples_per_pixel(const QString& path);
