// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QString>

namespace quenvale {

// Some methods write under another name than the one asked for (photo.jpg becomes photo.png,
// song.mp3 becomes song.wav). Nobody named the file that already stands there, so it is never
// replaced: the user must ask for that name to replace it.
Status refuse_renamed_over_existing(const QString& requested, const QString& written);

} // namespace quenvale
