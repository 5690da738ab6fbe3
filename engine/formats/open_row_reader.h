// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "status.h"

#include <QString>

#include <memory>

namespace quenvale {

// Opens the picture at path for reading row by row, by its content and not by its name: PNG of
// any colour type and depth (an interlaced one a band of rows at a time), uncompressed 24- or
// 32-bit BMP and, where this build has their libraries, JPEG, the common TIFF forms, still WebP
// and GIF's first frame. Fails with the reason when such a file is damaged. Succeeds and leaves
// *reader empty for any other picture (compressed or paletted BMP, animated WebP, the rarer TIFF
// forms, other formats): only the whole-picture loader reads those.
Status open_row_reader(const QString& path, std::unique_ptr<RowReader>* reader);

} // namespace quenvale
