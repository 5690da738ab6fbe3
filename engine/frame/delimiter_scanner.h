// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quenvale {

// Collects a bit stream (most significant bit first) and answers the recovery test:
// is the message frame's end marker among the whole bytes so far, and what comes before it.
// Each check only searches the bytes added since the previous one, so a walk over a
// carrier costs time linear in its size.
class DelimiterScanner final {
public:
    explicit DelimiterScanner(qsizetype expected_bits = 0);

    void push_bit(unsigned bit) {
        push_units(1, 1, [bit] { return bit & 1u; });
    }

    // Appends count units of width bits (1 to 8) each, the value of each unit given in turn
    // by next_unit(). Works on local copies of the state so that the loop stays in registers.
    template <typename NextUnit> void push_units(qint64 count, int width, NextUnit&& next_unit) {
        const qsizetype room = _size + (count * width + _pending_count) / 8;
        while (room > _bytes.size())
            grow();
        quint64 pending = _pending;
        int pending_count = _pending_count;
        char* out = _bytes.data() + _size;
        for (qint64 i = 0; i < count; ++i) {
            // Bits shifted out at the top are already written; only the low bits matter.
            pending = (pending << width) | next_unit();
            pending_count += width;
            if (pending_count >= 8) {
                pending_count -= 8;
                *out++ = static_cast<char>(pending >> pending_count);
            }
        }
        _pending = static_cast<unsigned>(pending & ((1u << pending_count) - 1));
        _pending_count = pending_count;
        _size = out - _bytes.constData();
    }

    // True when a message is present; *message then holds it.
    bool check(QString* message);

private:
    void grow();

    QByteArray _bytes; // the first _size bytes are collected, the rest is room
    qsizetype _size = 0;
    unsigned _pending = 0;
    int _pending_count = 0;
    qsizetype _searched = 0;
};

} // namespace quenvale
