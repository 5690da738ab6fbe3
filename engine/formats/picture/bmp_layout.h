// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace quenvale {

// The fixed parts of a BMP file that both the row reader and the declared-pixels check read,
// and the row writer writes.
constexpr qint64 BMP_FILE_HEADER_BYTES = 14;
constexpr quint32 BMP_INFO_HEADER_BYTES = 40; // BITMAPINFOHEADER, the smallest the programs take

// Compression values of the info header that store pixels uncompressed.
constexpr quint32 BMP_RGB = 0;
constexpr quint32 BMP_BITFIELDS = 3;
constexpr quint32 BMP_ALPHABITFIELDS = 6;

// How much of a BMP's pixel data the row reader and writer move in one read or write.
constexpr qint64 BMP_BLOCK_BYTES = 1024 * 1024;

} // namespace quenvale
