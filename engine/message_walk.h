#pragma once

#include "delimiter_scanner.h"
#include "stego_engine.h"

#include <QString>

// The extraction walk shared by the pixel and sample methods. push_unit() is called once
// per unit, in order, and feeds that unit's bits to the scanner. Progress is reported at
// every 5000th unit; the recovery test runs at units 100, 200, ... and once after the
// last unit, so a short message is found without walking the whole carrier.
template <typename PushUnit>
bool find_hidden_message(qint64 unit_count, DelimiterScanner& scanner, const ProgressCallback& progress_cb,
                         PushUnit&& push_unit, QString* message) {
    for (qint64 i = 0; i < unit_count; ++i) {
        push_unit();
        if (i % 100 != 0)
            continue;
        if (progress_cb && i % 5000 == 0)
            progress_cb(static_cast<int>(90 * i / unit_count));
        if (i > 10 && scanner.check(message))
            return true;
    }
    return scanner.check(message);
}
