// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/samples/sample_rows.h"

#include <QtGlobal>

#include <vector>

namespace quenvale {

// What a ±1 change costs at each of the elements values of rows rows, low where the carrier is
// busy and high where it is flat, so that the trellis puts its changes where they hide.
//
// Pictures (per colour channel): HILL (Li, Wang, Huang and Ni, 2014): the residual of the
// high-pass kernel [-1 2 -1; 2 -4 2; -1 2 -1], its magnitude averaged over 3 × 3, inverted, and the
// inverse averaged over 15 × 15. Sound: the same in time, along each channel's own samples: a
// second difference, its magnitude averaged over 5 samples, inverted and averaged over 15, so
// silence costs much and loud passages little. Edges repeat the nearest value; rows outside the
// ones given play no part.
// The planes the costs are worked out in, kept from band to band so their memory is allocated once.
struct CostScratch {
    std::vector<float> across;
    std::vector<float> plane;
    std::vector<float> out;
};

void carrier_costs(const SampleLayout& layout, const quint16* values, qint64 rows, qint64 elements, float* costs,
                   CostScratch* scratch);

} // namespace quenvale
