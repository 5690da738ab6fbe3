#pragma once

#include "cancellation.h"
#include "delimiter_scanner.h"
#include "stego_engine.h"

#include <QString>

#include <algorithm>

// The extraction walk shared by the pixel and sample methods. push_units(first, last)
// feeds units first to last (inclusive), in order, to the scanner. The recovery test runs
// at units 100, 200, ... and once after the last unit, so a short message is found without
// walking the whole carrier; the units between two tests go in one call so that the inner
// loop stays tight. Progress is reported for every 5000th unit.
template <typename PushUnits>
bool find_hidden_message(qint64 unit_count, DelimiterScanner& scanner, const ProgressCallback& progress_cb,
                         PushUnits&& push_units, QString* message) {
    for (qint64 first = 0; first < unit_count;) {
        // A stopped walk finds nothing; the caller reports the stop.
        if (quenvale::cancel_requested())
            return false;
        const qint64 last = std::min(unit_count - 1, (first / 100 + 1) * 100);
        push_units(first, last);
        for (qint64 i = (first + 4999) / 5000 * 5000; progress_cb && i <= last; i += 5000)
            progress_cb(static_cast<int>(90 * i / unit_count));
        if (last > 10 && last % 100 == 0 && scanner.check(message))
            return true;
        first = last + 1;
    }
    return scanner.check(message);
}
