// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace fixtures {

// xorshift64: values that differ in every bit from one call to the next and are the same on
// every run, which is all the noise of a test's or the benchmark's carriers needs.
struct Noise {
    quint64 state = 0x9E3779B97F4A7C15ull;
    quint64 next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

} // namespace fixtures
