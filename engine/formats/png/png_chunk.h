// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace quenvale {

// Appends one PNG chunk to out: length, the four-letter type, data and the CRC of type and data.
void append_png_chunk(QByteArray* out, const char (&type)[5], QByteArrayView data);

} // namespace quenvale
