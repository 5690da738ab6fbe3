// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFile;
class QImageReader;

namespace quenvale {

// The one rule, for the capacity estimate and for reading the pixels alike, that a picture's
// header must pass before anything trusts it: it declares some pixels, no more pixel values than
// its file can hold, and, for an uncompressed BMP, all of its pixel data is present (Qt's reader
// would make up black rows for a missing part). reader is open on file. Returns an empty text
// when the header can be trusted, otherwise the reason.
QString check_declared_pixels(const QString& path, QFile& file, QImageReader& reader);

} // namespace quenvale
