// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QString>

namespace quenvale {

// Whether a carrier is a JPEG by its content and this build can hide in a JPEG's coefficients:
// with a passphrase such a carrier stays a JPEG.
bool stays_jpeg(const QString& carrier);

// Whether a path is named as a JPEG (".jpg" or ".jpeg", in any case).
bool named_as_jpeg(const QString& path);

// Whether encoding carrier into output with a passphrase writes a JPEG: a JPEG carrier into an
// output named as one.
bool written_as_jpeg(const QString& carrier, const QString& output);

// Refuses, with a passphrase, a carrier that stays a JPEG into an output named as another format:
// its 8 × 8 blocks would show it was a JPEG once. An output not named yet is not refused.
Status check_hidden_output(const QString& carrier, const QString& output);

// The path that encoding carrier into requested_output with a passphrase really writes: an output
// named as a JPEG stays one when the carrier stays a JPEG; otherwise as written_output_path says.
QString hidden_output_path(const QString& carrier, const QString& requested_output);

} // namespace quenvale
