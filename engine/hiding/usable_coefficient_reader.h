// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/samples/sample_rows.h"
#include "hiding/usable_coefficients.h"

namespace quenvale {

// A JPEG's usable coefficients as the hidden form reads a carrier's values: runs of ROW_ELEMENTS
// of them in UsableCursor's order, each as its 16-bit two's complement, whose low bit is the
// coefficient's parity. So the bands, the keyed positions, the seed and the seal are the very
// ones of pictures and recordings, over these values.
class UsableCoefficientReader final : public SampleReader {
public:
    static constexpr qint64 ROW_ELEMENTS = 4096;

    // count: what count_usable_coefficients gave for coefficients, which must outlive the reader.
    UsableCoefficientReader(const JpegCoefficients& coefficients, qint64 count);

    Status read_row(quint16* elements) override;

private:
    UsableCursor _cursor;
    qint64 _row = 0;
};

} // namespace quenvale
