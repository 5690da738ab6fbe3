// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace quenvale {

// The bytes libjpeg's whole-picture coefficient arrays take for the JPEG whose header info holds,
// padded to whole MCUs as it keeps them: what reading the coefficients, or decoding a picture of
// several scans, costs.
qint64 jpeg_coefficient_bytes(const jpeg_decompress_struct& info);

// bytes as a reader sees them: "72.0 MB".
QString megabytes(qint64 bytes);

} // namespace quenvale
