// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/file_io.h"
#include "stego_engine.h"

#include <QString>

#include <functional>

namespace quenvale {

// How a method reads a message from a file, whatever the file's name.
using Extract = std::function<StegoResult(const QString& path)>;

// Whether a file is worth writing: what extract finds in it must be message as extraction will
// return it (methods that end the message with the end marker cut it at its first occurrence).
// Fails with why nothing was replaced when it is not.
Status compare_read_back(const StegoResult& found, const QString& message, bool ends_at_marker);

// The check write_atomically runs on the finished file before it replaces anything.
ReadBack message_read_back(const QString& message, bool ends_at_marker, const Extract& extract);

} // namespace quenvale
