// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/tiff/tiff_pixel_decoder.h"

#include <QImage>

namespace quenvale {

// A row of 8-bit RGBA TIFF pixels as the whole-picture path holds them, so that both paths give
// the same colours: premultiplied by alpha (libtiff premultiplies unassociated alpha as it reads),
// then converted by Qt itself, whose division by alpha rounds differently on different processors.
class TiffAlphaRow final {
public:
    TiffAlphaRow(qint64 width, TiffAlpha alpha);

    // The stored row's pixels converted by Qt to format.
    QImage converted(const uchar* stored, QImage::Format format);

private:
    TiffAlpha _alpha;
    QImage _row;
};

} // namespace quenvale
