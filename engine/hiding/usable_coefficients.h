// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QtGlobal>

#include <vector>

namespace quenvale {

class JpegCoefficients;
struct JpegComponent;

// The largest AC magnitude a JPEG's Huffman code can hold in 8-bit pictures.
constexpr int MAX_AC_MAGNITUDE = 1023;

// Whether a coefficient of this value may move by step (+1 or -1): never to zero, so a 1
// only goes to 2 and a -1 only to -2, and never past MAX_AC_MAGNITUDE.
constexpr bool can_step(qint16 value, int step) {
    const int moved = value + step;
    return value != 0 && moved != 0 && moved >= -MAX_AC_MAGNITUDE && moved <= MAX_AC_MAGNITUDE;
}

// Whether an AC coefficient of this value may carry a message: non-zero and within the magnitude
// the code holds, so it can always step one way, and no step makes it unusable or usable.
constexpr bool usable_value(qint16 value) {
    return value != 0 && value >= -MAX_AC_MAGNITUDE && value <= MAX_AC_MAGNITUDE;
}

// Walks the coefficients a message may change, in JpegCoefficients::at's numbering and order:
// every usable AC coefficient, never a DC one. Changes keep each of them usable (see can_step),
// so a reader of the changed file walks the very same positions. Nothing but the place reached
// is held, however large the picture.
class UsableCursor final {
public:
    explicit UsableCursor(const JpegCoefficients& coefficients);

    // Moves to the next usable coefficient; false past the last one.
    bool next() {
        return walk(1, [](qint16&) {}) == 1;
    }

    // Moves on by count usable coefficients, calling use(value) at each, the cursor standing on it;
    // returns how many there were. The loop the hiding's passes spend their time in.
    template <typename Use> qint64 walk(qint64 count, Use&& use) {
        qint64 done = 0;
        while (done < count) {
            int k = _k;
            while (done < count && ++k < 64) {
                if (usable_value(_block[k])) {
                    _k = k;
                    use(_block[k]);
                    ++done;
                }
            }
            _k = k;
            if (done == count)
                break;
            if (!_next_block())
                break;
            _k = 0;
        }
        return done;
    }

    qint16& value() const { return _block[_k]; }
    // Its component, its block in that component (rows in order) and its place in the block.
    int component() const { return _component; }
    qint64 block() const { return _block_number; }
    int frequency() const { return _k; }
    // Its index in JpegCoefficients::at's numbering.
    qint64 index() const { return _first + _block_number * 64 + _k; }

private:
    bool _next_block();

    const std::vector<JpegComponent>& _components;
    int _component = 0;
    qint64 _first = 0; // the index of the component's first coefficient
    int _row = 0;
    int _column = -1;
    qint64 _block_number = -1;
    qint16* _block = nullptr;
    int _k = 64;
};

// How many usable coefficients there are, and whether their indices fit in 32 bits.
Status count_usable_coefficients(const JpegCoefficients& coefficients, qint64* count);

// Every usable coefficient's index, in order: for checks on small pictures; the hiding walks them.
Status usable_coefficients(const JpegCoefficients& coefficients, std::vector<quint32>* positions);

} // namespace quenvale
