// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QString>

namespace quenvale {

// The widest picture read, on every path. A row is held with the row before it (PNG filters
// need both), several times over: the PNG reader's two scanlines, the decoded row, the row the
// bits go into and the writer's two rows and scanline come to about 40 bytes a pixel at worst
// (16-bit RGBA). A million pixels keeps that under 40 MB, inside the 64 MB a job is meant to take
// whatever the carrier, and leaves every real panorama in. The number of rows is not bounded.
constexpr qint64 MAX_IMAGE_WIDTH = 1'000'000;

// Refuses a picture wider than MAX_IMAGE_WIDTH, saying so; shown is its name for the text.
Status check_image_width(const QString& shown, qint64 width, qint64 height);

} // namespace quenvale
