// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stego_engine.h"

#include <exception>
#include <new>

namespace quenvale {

// Runs an engine operation's body so that no exception crosses the engine's edge.
template <typename Body> StegoResult guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return {false, QStringLiteral("Not enough memory for this file.")};
    } catch (const std::exception& e) {
        return {false, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {false, QStringLiteral("Unexpected internal failure.")};
    }
}

} // namespace quenvale
