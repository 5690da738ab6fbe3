// SPDX-License-Identifier: GPL-3.0-or-later
#include "cancellation.h"

namespace quenvale {

namespace {
thread_local const CancelFlag* current_flag = nullptr;
}

CancelScope::CancelScope(const CancelFlag* flag) : _previous(current_flag) {
    current_flag = flag;
}

CancelScope::~CancelScope() {
    current_flag = _previous;
}

bool cancel_requested() {
    return current_flag != nullptr && current_flag->load(std::memory_order_relaxed);
}

} // namespace quenvale
