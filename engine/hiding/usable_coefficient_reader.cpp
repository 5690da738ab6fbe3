// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/usable_coefficient_reader.h"

namespace quenvale {

UsableCoefficientReader::UsableCoefficientReader(const JpegCoefficients& coefficients, qint64 count)
    : _cursor(coefficients) {
    _layout.row_elements = ROW_ELEMENTS;
    _layout.rows = (count + ROW_ELEMENTS - 1) / ROW_ELEMENTS;
    _layout.last_row_elements = count % ROW_ELEMENTS;
    _layout.channels = 1;
    _layout.picture = false;
    _layout.depth = 16;
    _layout.max_value = 65535;
    _own_format = "jpeg";
}

Status UsableCoefficientReader::read_row(quint16* elements) {
    const qint64 count = _layout.elements_in_row(_row++);
    quint16* next = elements;
    if (_cursor.walk(count, [&next](qint16& value) { *next++ = quint16(value); }) != count)
        return QStringLiteral("The JPEG's coefficients changed while they were read.");
    return {};
}

} // namespace quenvale
