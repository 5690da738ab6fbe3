// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/key_cost.h"

#include <atomic>

namespace quenvale {

namespace {

// Packed into one word, read from job threads while a test may set it.
std::atomic<quint64> forced{0};

quint64 pack(KeyCost cost) {
    return (quint64(cost.iterations) << 32) | cost.memory_kib;
}

KeyCost unpack(quint64 word) {
    return {quint32(word >> 32), quint32(word)};
}

} // namespace

KeyCost current_key_cost() {
    const quint64 word = forced.load();
    return word != 0 ? unpack(word) : KEY_COST;
}

KeyCostOverride::KeyCostOverride(KeyCost cost) : _previous(unpack(forced.exchange(pack(cost)))) {}

KeyCostOverride::~KeyCostOverride() {
    forced.store(pack(_previous));
}

} // namespace quenvale
