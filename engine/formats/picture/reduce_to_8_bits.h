// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace quenvale {

// The rounding Qt applies when it turns 16-bit channels into 8-bit ones.
inline uint reduce_to_8_bits(uint value) {
    return (value + 128 - ((value + 128) >> 8)) >> 8;
}

} // namespace quenvale
