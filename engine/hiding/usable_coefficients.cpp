// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/usable_coefficients.h"

#include "formats/jpeg/jpeg_coefficients.h"

#include <limits>

namespace quenvale {

UsableCursor::UsableCursor(const JpegCoefficients& coefficients) : _components(coefficients.components()) {}

bool UsableCursor::_next_block() {
    while (size_t(_component) < _components.size()) {
        const JpegComponent& component = _components[size_t(_component)];
        if (++_column == component.blocks_wide) {
            _column = 0;
            ++_row;
        }
        if (_row < component.blocks_high && component.blocks_wide > 0) {
            ++_block_number;
            _block = component.block(_row, _column);
            return true;
        }
        _first += component.blocks() * 64;
        ++_component;
        _row = 0;
        _column = -1;
        _block_number = -1;
    }
    return false;
}

Status count_usable_coefficients(const JpegCoefficients& coefficients, qint64* count) {
    if (coefficients.coefficient_count() > qint64(std::numeric_limits<quint32>::max()))
        return QStringLiteral("This JPEG has too many coefficients to hide in.");
    qint64 found = 0;
    for (const JpegComponent& component : coefficients.components()) {
        for (const qint16* row : component.rows) {
            const qint16* end = row + qint64(component.blocks_wide) * 64;
            for (const qint16* block = row; block != end; block += 64) {
                for (int k = 1; k < 64; ++k)
                    found += usable_value(block[k]) ? 1 : 0;
            }
        }
    }
    *count = found;
    return {};
}

Status usable_coefficients(const JpegCoefficients& coefficients, std::vector<quint32>* positions) {
    qint64 count = 0;
    if (Status status = count_usable_coefficients(coefficients, &count); !status.ok())
        return status;
    positions->clear();
    positions->reserve(size_t(count));
    UsableCursor cursor(coefficients);
    while (cursor.next())
        positions->push_back(quint32(cursor.index()));
    return {};
}

} // namespace quenvale
