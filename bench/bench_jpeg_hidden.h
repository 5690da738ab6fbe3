// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// Hiding with a passphrase in a JPEG that stays one, beside its floor (libjpeg's own coefficient
// read and write of the same file plus one key derivation): time, peak memory and output size for
// a 24-megapixel photo with a 1 KB message, the room's look-up, and changes per message bit.
// quick makes the photo small.
int run_jpeg_hidden_bench(const QString& program, bool quick);

// The child side: true when args name one of its commands.
bool is_jpeg_hidden_command(const QStringList& args);
int run_jpeg_hidden_command(const QStringList& args);
