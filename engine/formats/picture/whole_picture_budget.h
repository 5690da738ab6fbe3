// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QString>

namespace quenvale {

// What a picture of a form no reader here streams may take once Qt has decoded it whole: the
// memory a job is meant to take. Qt's decoding cannot be stopped part way, and within this it
// ends in well under a second.
constexpr qint64 WHOLE_PICTURE_BUDGET = qint64(64) << 20;

// For a picture about to be read whole through Qt because no reader here streams its form: the
// checks of open_whole_picture, then its decoded size against WHOLE_PICTURE_BUDGET, all from the
// header, before any pixel is decoded.
Status check_whole_picture_budget(const QString& path);

} // namespace quenvale
