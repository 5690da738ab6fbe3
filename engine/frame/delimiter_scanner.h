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
//
// Memory stays bounded whatever the carrier: the scanner keeps the stream's first bytes up
// to a limit, and past it only the last few bytes a marker could straddle. A marker found
// beyond the limit leaves the message's bytes let go; message_size() then tells how many to
// collect again from the start of the carrier (MessageWalk does it), with a second scanner
// made by collector().
class DelimiterScanner final {
public:
    // The stream's first bytes kept: a message of up to this many bytes is found in one walk.
    static constexpr qsizetype HELD_BYTES = qsizetype(4) << 20;

    explicit DelimiterScanner(qsizetype held_bytes = HELD_BYTES);

    // A scanner that collects the stream's first `bytes` bytes and keeps them all, with room taken
    // for them up front.
    static DelimiterScanner collector(qint64 bytes);

    void push_bit(unsigned bit) {
        push_units(1, 1, [bit] { return bit & 1u; });
    }

    // Appends count units of width bits (1 to 8) each, the value of each unit given in turn
    // by next_unit(). Works on local copies of the state so that the loop stays in registers.
    template <typename NextUnit> void push_units(qint64 count, int width, NextUnit&& next_unit) {
        const qsizetype adding = (count * width + _pending_count) / 8;
        if (_size + adding > _bytes.size())
            _make_room(adding);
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

    // Appends count units of width bits that all have value, as push_units would. Once the stream's
    // first bytes are let go, the middle of a long run is passed over without being made: its bytes
    // repeat every 8 units, the bytes already here repeat them, and a search of those has shown
    // that no marker can be among them.
    void push_repeated(qint64 count, int width, unsigned value);

    // Whether the stream's first bytes have been let go: a message found from here on is collected again.
    bool past_held() const { return _base > 0; }

    // The recovery test: true when a message is present. *message then holds it, if its bytes
    // are still held (message_held()).
    bool check(QString* message);

    // After check() gave true: whether the message came from held bytes, and how many bytes it has.
    bool message_held() const { return _base == 0 || _found == 0; }
    qint64 message_size() const { return _found; }

    // The whole bytes collected so far, those let go included.
    qint64 size() const { return _base + _size; }

    // The bytes taken, held or room: at most HELD_BYTES and a little more, however long the stream.
    qsizetype memory() const { return _bytes.size(); }

    // True once the stream's first `bytes` bytes are all here and held; *message then holds
    // their replacing UTF-8 decoding.
    bool collected(qint64 bytes, QString* message) const;

private:
    void _make_room(qsizetype adding);
    void _search();

    QByteArray _bytes; // the first _size bytes are collected, the rest is room
    qsizetype _size = 0;
    qsizetype _held;
    qint64 _base = 0;     // the stream's offset of _bytes[0]: how many bytes were let go
    qint64 _searched = 0; // the stream's bytes searched for the marker
    qint64 _found = -1;   // the stream's offset of the first marker
    unsigned _pending = 0;
    int _pending_count = 0;
};

} // namespace quenvale
