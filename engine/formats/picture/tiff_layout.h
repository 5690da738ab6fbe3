// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QFile;

namespace quenvale {

// What a TIFF's first directory says about its pixels, read from the file's own header because
// Qt's reader reports grey with alpha as ARGB32 and tells nothing of extra samples.
struct TiffLayout {
    qint64 samples = 1; // the largest SamplesPerPixel the first directory declares
    bool palette = false;
};

// False for anything but a classic TIFF whose first directory can be read whole.
bool read_tiff_layout(QFile& file, TiffLayout* layout);

} // namespace quenvale
