// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cancellation.h"
#include "frame/delimiter_scanner.h"
#include "stego_engine.h"

#include <QString>

#include <algorithm>

namespace quenvale {

// The extraction walk shared by the pixel and sample methods, fed a part of the carrier at a
// time. The recovery test runs at units 100, 200, ... and once after the last unit, so a short
// message is found without walking the whole carrier; the units between two tests go to the
// scanner in one call so that the inner loop stays tight. Progress is reported for every 5000th
// unit.
class MessageWalk final {
public:
    MessageWalk(qint64 unit_count, DelimiterScanner& scanner, const ProgressCallback& progress_cb)
        : _count(unit_count), _scanner(scanner), _progress_cb(progress_cb) {}

    // Walks on up to unit end (exclusive), which is at most the unit count. push_units(first,
    // last) feeds units first to last (inclusive), in order, to the scanner; they never cross
    // end, so a caller can hand over one row or buffer at a time. True once the message is
    // found; *message then holds it. A stop ends the walk with nothing found.
    template <typename PushUnits> bool walk_to(qint64 end, PushUnits&& push_units, QString* message) {
        while (_next < end) {
            if (cancel_requested())
                return false;
            const qint64 last = std::min(end - 1, (_next / 100 + 1) * 100);
            push_units(_next, last);
            for (qint64 i = (_next + 4999) / 5000 * 5000; _progress_cb && i <= last; i += 5000)
                _progress_cb(static_cast<int>(90 * i / _count));
            _next = last + 1;
            if (last > 10 && last % 100 == 0 && _scanner.check(message))
                return true;
        }
        return _next == _count && _scanner.check(message);
    }

private:
    qint64 _count;
    DelimiterScanner& _scanner;
    const ProgressCallback& _progress_cb;
    qint64 _next = 0;
};

// The whole walk over a carrier held in memory.
template <typename PushUnits>
bool find_hidden_message(qint64 unit_count, DelimiterScanner& scanner, const ProgressCallback& progress_cb,
                         PushUnits&& push_units, QString* message) {
    MessageWalk walk(unit_count, scanner, progress_cb);
    return walk.walk_to(unit_count, push_units, message);
}

} // namespace quenvale
