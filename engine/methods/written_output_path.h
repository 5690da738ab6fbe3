// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quenvale {

// The path that encoding carrier into requested_output really writes. For an image carrier an
// output named as JPEG or GIF becomes PNG (the one lossy, the other unable to hold 24-bit
// pixels); an audio carrier's output always ends in ".wav"; the other methods write where they
// are asked. The Encode tab proposes its output through this, so it never names a file that
// encoding would then rename.
QString written_output_path(const QString& carrier, const QString& requested_output);

} // namespace quenvale
