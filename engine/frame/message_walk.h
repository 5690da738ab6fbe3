// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cancellation.h"
#include "frame/delimiter_scanner.h"
#include "status.h"
#include "stego_engine.h"

#include <QString>

#include <algorithm>
#include <optional>

namespace quenvale {

// The extraction walk shared by the pixel and sample methods, fed a part of the carrier at a
// time. The recovery test runs at units 100, 200, ... and once after the last unit, so a short
// message is found without walking the whole carrier; the units between two tests go to the
// scanner in one call so that the inner loop stays tight. Progress is reported for every 5000th
// unit.
//
// A collecting walk goes over the same units without tests or progress, only until the
// stream's first bytes are gathered again: the message of a first walk whose scanner had let
// its bytes go.
class MessageWalk final {
public:
    MessageWalk(qint64 unit_count, DelimiterScanner& scanner, const ProgressCallback& progress_cb)
        : _count(unit_count), _scanner(scanner), _progress_cb(&progress_cb) {}
    MessageWalk(qint64 unit_count, DelimiterScanner& collector, qint64 collect_bytes)
        : _count(unit_count), _scanner(collector), _collect_bytes(collect_bytes) {}

    // Walks on up to unit end (exclusive), which is at most the unit count. next_unit() gives
    // the bits (unit_bits of them) of each unit in turn, in order; the units never cross end, so
    // a caller can hand over one row or buffer at a time. True once the walk is done: the message
    // is found (or, collecting, gathered). A stop ends the walk with nothing found.
    template <typename NextUnit> bool walk_to(qint64 end, int unit_bits, NextUnit&& next_unit) {
        while (_next < end) {
            if (cancel_requested())
                return false;
            const qint64 first = _next;
            const qint64 last = std::min(end - 1, (first / 100 + 1) * 100);
            _scanner.push_units(last - first + 1, unit_bits, next_unit);
            _next = last + 1;
            if (_collect_bytes >= 0) {
                if (_scanner.collected(_collect_bytes, &_message))
                    return _found = true;
                continue;
            }
            for (qint64 i = (first + 4999) / 5000 * 5000; *_progress_cb && i <= last; i += 5000)
                (*_progress_cb)(static_cast<int>(90 * i / _count));
            if (last > 10 && last % 100 == 0 && _scanner.check(&_message))
                return _found = true;
        }
        if (_next == _count && _collect_bytes < 0 && !_found)
            _found = _scanner.check(&_message);
        return _found;
    }

    // Walks on up to unit end as walk_to does, every unit having the bits value: a row of one colour.
    // Past the bytes a scanner keeps, the run goes to it in one piece, which it passes over without
    // making its bytes where it can; the tests between are left out, as they could only find a
    // marker that ends within the run, which the test after it finds all the same.
    bool walk_repeated_to(qint64 end, int unit_bits, unsigned value) {
        if (_collect_bytes >= 0 || !_scanner.past_held())
            return walk_to(end, unit_bits, [value] { return value; });
        if (cancel_requested())
            return false;
        const qint64 first = _next;
        _scanner.push_repeated(end - first, unit_bits, value);
        _next = end;
        for (qint64 i = (first + 4999) / 5000 * 5000; *_progress_cb && i < end; i += 5000)
            (*_progress_cb)(static_cast<int>(90 * i / _count));
        if (_scanner.check(&_message))
            return _found = true;
        return false;
    }

    // Whether the walk found the message (or gathered the bytes it collects).
    bool found() const { return _found; }
    const QString& message() const { return _message; }

private:
    qint64 _count;
    DelimiterScanner& _scanner;
    const ProgressCallback* _progress_cb = nullptr;
    qint64 _collect_bytes = -1;
    qint64 _next = 0;
    bool _found = false;
    QString _message;
};

// The whole extraction. walk_carrier(walk) feeds the carrier to walk from its first unit on,
// stopping once walk_to says the walk is done, and fails only when the carrier cannot be read.
// When the message found ends beyond the bytes a scanner keeps, walk_carrier runs once more with
// a collecting walk: the same units in the same order give the same bytes, and the message
// comes out exactly as a scanner that had kept everything would give it. *message is left
// empty when the carrier holds none.
template <typename WalkCarrier>
Status find_hidden_message(qint64 unit_count, const ProgressCallback& progress_cb, WalkCarrier&& walk_carrier,
                           std::optional<QString>* message, qsizetype held_bytes = DelimiterScanner::HELD_BYTES) {
    DelimiterScanner scanner(held_bytes);
    MessageWalk walk(unit_count, scanner, progress_cb);
    if (Status status = walk_carrier(walk); !status.ok())
        return status;
    if (!walk.found())
        return cancel_requested() ? Status(CANCELLED) : Status();
    if (scanner.message_held()) {
        *message = walk.message();
        return {};
    }
    DelimiterScanner collector = DelimiterScanner::collector(scanner.message_size());
    MessageWalk again(unit_count, collector, scanner.message_size());
    if (Status status = walk_carrier(again); !status.ok())
        return status;
    if (!again.found())
        return cancel_requested() ? CANCELLED
                                  : QStringLiteral("The file changed while its message was read; read it again.");
    *message = again.message();
    return {};
}

} // namespace quenvale
