// SPDX-License-Identifier: GPL-3.0-or-later
#include "hiding/read_band.h"

#include "cancellation.h"

#include <algorithm>

namespace quenvale {

Status read_band(SampleReader* reader, qint64 first_row, qint64 rows, quint16* values, RowProgress* progress,
                 quint16* alpha) {
    const SampleLayout& layout = reader->layout();
    const qint64 width = layout.row_elements;
    const qint64 pixels = width / layout.channels;
    for (qint64 row = 0; row < rows; ++row) {
        if (cancel_requested())
            return CANCELLED;
        if (Status status = reader->read_row(values + row * width); !status.ok())
            return status;
        if (alpha && layout.alpha) {
            // A reader that keeps no alpha row has only opaque pixels to tell of.
            quint16* target = alpha + row * pixels;
            if (const quint16* read = reader->alpha_row())
                std::copy(read, read + pixels, target);
            else
                std::fill(target, target + pixels, layout.max_value);
        }
        progress->rows_done(first_row + row + 1);
    }
    return {};
}

} // namespace quenvale
