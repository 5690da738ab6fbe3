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

    void push_bit(unsigned bit) {
        _pending = (_pending << 1) | (bit & 1);
        if (++_pending_count == 8) {
            _bytes.append(static_cast<char>(_pending));
            _pending = 0;
            _pending_count = 0;
        }
    }

    // True when a message is present; *message then holds it.
    bool check(QString* message);

private:
    QByteArray _bytes;
    unsigned _pending = 0;
    int _pending_count = 0;
    qsizetype _searched = 0;
};
