// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/picture/reduce_to_8_bits.h"
#include "formats/png/png_row_writer.h"

#include <QRgb>
#include <QtGlobal>

namespace quenvale {

// Turns width pixels of a PNG row as stored into 0xffRRGGBB words as the whole-picture loader gives
// them: grey of fewer bits spread over 0 to 255, 16-bit values rounded to 8 bits, alpha and colour
// keys dropped without blending, palette indices looked up in palette (256 entries, the ones the file
// leaves out black).
void png_stored_to_rgb(const uchar* stored, qint64 width, PngPixelForm form, const QRgb* palette, QRgb* row);

} // namespace quenvale
