#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Collects a bit stream (most significant bit first) and answers the recovery test:
// is the message frame's end marker among the whole bytes so far, and what comes before it.
// Each check only searches the bytes added since the previous one, so a walk over a
// carrier costs time linear in its size.
class DelimiterScanner final {
public:
    explicit DelimiterScanner(qsizetype expected_bits = 0);

    void push_bit(unsigned bit) { push_bits(bit & 1u, 1); }

    // Appends the count (1 to 8) low bits of bits, the highest of them first.
    void push_bits(unsigned bits, int count) {
        _pending = (_pending << count) | bits;
        _pending_count += count;
        if (_pending_count >= 8) {
            _pending_count -= 8;
            if (_size == _bytes.size())
                grow();
            _bytes.data()[_size++] = static_cast<char>(_pending >> _pending_count);
            _pending &= (1u << _pending_count) - 1;
        }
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
