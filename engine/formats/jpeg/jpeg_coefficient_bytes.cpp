// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/jpeg/jpeg_coefficient_bytes.h"

namespace quenvale {

namespace {

qint64 round_up(qint64 value, qint64 step) {
    return (value + step - 1) / step * step;
}

} // namespace

qint64 jpeg_coefficient_bytes(const jpeg_decompress_struct& info) {
    qint64 bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += round_up(component.width_in_blocks, component.h_samp_factor) *
                 round_up(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

QString megabytes(qint64 bytes) {
    return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

} // namespace quenvale
