// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/jpeg_change_rules.h"

#include "hiding/usable_coefficient_reader.h"

namespace quenvale {

JpegChangeRules::JpegChangeRules(const JpegCoefficients& coefficients) : _costs(coefficients), _cursor(coefficients) {}

void JpegChangeRules::band_costs(const quint16*, const quint16*, qint64 first_row, qint64, qint64 elements,
                                 float* costs) {
    // Bands come in order, some skipped: the cursor walks on to the band's first value.
    const qint64 first = first_row * UsableCoefficientReader::ROW_ELEMENTS;
    _walked += _cursor.walk(first - _walked, [](qint16&) {});
    float* next = costs;
    _walked += _cursor.walk(elements, [this, &next](qint16&) {
        *next++ = _costs.cost(_cursor.component(), _cursor.block(), _cursor.frequency());
    });
}

} // namespace quenvale
