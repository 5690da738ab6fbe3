// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QImage>

namespace quenvale {

class RowReader;

// Reads every row of reader into *image, 32-bit RGB, for an output written whole: the rows come
// from the same reader and checks as a streamed output's, never from Qt's whole-picture loader.
Status gather_rows(RowReader& reader, QImage* image);

} // namespace quenvale
