// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/row_reader.h"
#include "status.h"

#include <QString>

#include <memory>

namespace quenvale {

// Opens the picture at path for reading row by row, by its content and not by its name: a
// non-interlaced PNG of any colour type and depth, an uncompressed 24- or 32-bit BMP, a JPEG,
// or a TIFF of the common forms. Fails with the reason when such a file is damaged. Succeeds and
// leaves *reader empty for any other picture (interlaced PNG, compressed or paletted BMP, rarer
// TIFFs, other formats): only the whole-picture loader reads those.
Status open_row_reader(const QString& path, std::unique_ptr<RowReader>* reader);

} // namespace quenvale
