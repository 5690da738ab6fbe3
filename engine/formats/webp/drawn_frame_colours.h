// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace quenvale {

// What Qt's painter leaves of a colour channel when it draws a pixel of that channel value and
// alpha on a transparent 32-bit canvas, as it draws an animation's frame: indexed by alpha × 256 +
// value. Its colour pipeline keeps more than 8 bits a channel, so the result is taken from the
// painter itself, once for each way of drawing (blended over the canvas, or replacing it).
const uchar* drawn_frame_colours(bool blend);

} // namespace quenvale
