// SPDX-License-Identifier: GPL-3.0-or-later
#include "methods/hiding_result.h"

namespace quenvale {

StegoResult hiding_result(const Status& written, const QString& path, const ProgressCallback& progress_cb) {
    if (!written.ok())
        return {false, written.error()};
    if (progress_cb)
        progress_cb(100);
    return {true, path};
}

} // namespace quenvale
