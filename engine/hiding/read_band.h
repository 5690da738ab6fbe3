// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/samples/sample_rows.h"
#include "hiding/row_progress.h"
#include "status.h"

namespace quenvale {

// Reads the next rows rows into values (rows × row_elements), stopping at the first failure or
// when the job is asked to stop; progress counts from first_row. When alpha is given and the
// pixels carry alpha, their alpha values go there, one a pixel.
Status read_band(SampleReader* reader, qint64 first_row, qint64 rows, quint16* values, RowProgress* progress,
                 quint16* alpha = nullptr);

} // namespace quenvale
