// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QtGlobal>

namespace quenvale {

// What kind of samples a carrier holds, as its file stores them, and how they lie.
struct SampleLayout {
    qint64 rows = 0;         // picture rows, or runs of a recording's samples
    qint64 row_elements = 0; // values a row holds: pixels × colour channels, or samples
    // Values of the last row when it holds fewer than row_elements (a recording's last run); 0 when
    // it is as long as the others, as every picture row is.
    qint64 last_row_elements = 0;
    int channels = 1;    // colour channels a pixel interleaves (alpha is never one of them); 1 for sound
    bool picture = true; // rows of a picture lie one above the other; a recording's runs follow in time
    // A recording's channels, whose samples alternate through its runs (a run need not start with
    // the first); 1 for a picture.
    int sound_channels = 1;
    int depth = 8;      // bits a stored value has: 1, 2, 4 (grey PNG), 8 or 16
    bool alpha = false; // pixels also carry an alpha value of the same depth, which is kept as it is
    // Values run from 0 to this: 2^depth − 1, so 1, 3 or 15 for grey of 1, 2 or 4 bits, 255, 65535;
    // 65535 also for 16-bit sound offset by 32768.
    quint16 max_value = 255;

    qint64 elements_in_row(qint64 row) const {
        return row == rows - 1 && last_row_elements > 0 ? last_row_elements : row_elements;
    }
    qint64 elements() const { return rows == 0 ? 0 : (rows - 1) * row_elements + elements_in_row(rows - 1); }
};

// A carrier's samples handed out a row at a time, top to bottom, as unsigned 16-bit values: every
// colour channel of a picture except alpha in its stored depth, in R, G, B order within a pixel
// whatever order the file keeps, every sample of a recording (16-bit sound offset by 32768, which
// keeps each value's parity). Nothing is converted, so a value that changes by one changes by one
// in the file.
class SampleReader {
public:
    virtual ~SampleReader() = default;
    SampleReader(const SampleReader&) = delete;
    SampleReader& operator=(const SampleReader&) = delete;

    const SampleLayout& layout() const { return _layout; }

    // The format a file of the same kind is written in, as Qt names formats ("png", "bmp",
    // "tiff", "webp", "wav"): the carrier's own, or "png" for a JPEG, whose compression would
    // lose the changes.
    const QByteArray& own_format() const { return _own_format; }

    // Fills elements with the next row's values (layout().elements_in_row of them); called at
    // most rows times. Fails on damaged data and on data that ends early.
    virtual Status read_row(quint16* elements) = 0;

    // The alpha values of the row read last, one a pixel, when layout().alpha says pixels have them.
    virtual const quint16* alpha_row() const { return nullptr; }

protected:
    SampleReader() = default;
    SampleLayout _layout;
    QByteArray _own_format;
};

// Writes a carrier of the same kind as the one a SampleReader read: the same format, colour type,
// depth, alpha and sound format, with each row's values replaced by the ones given. Everything of
// the carrier that is not a value (an alpha channel, padding) is carried over from the row the
// reader read last, so rows are written in step with the reading: read row y, then write row y.
// After the last row the file is complete.
class SampleWriter {
public:
    virtual ~SampleWriter() = default;
    SampleWriter(const SampleWriter&) = delete;
    SampleWriter& operator=(const SampleWriter&) = delete;

    virtual Status write_row(const quint16* elements) = 0;

protected:
    SampleWriter() = default;
};

} // namespace quenvale
