// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hiding/plan_hidden_changes.h"

namespace quenvale {

class JpegCoefficients;

// Makes the planned changes, numbered as UsableCoefficientReader hands out the coefficients, in
// place: one walk over the coefficients beside the sorted changes.
void apply_coefficient_changes(JpegCoefficients* coefficients, const HiddenChanges& changes);

} // namespace quenvale
