// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Figures of the carriers read a band of rows at a time (WebP, GIF, interlaced PNG), 24 megapixels
// each, hiding and finding beside Qt's decoding of the same file in a child process, the output
// WebP written whole, and the walk over a dense 1-bit PNG of 2.5 billion pixels in 300 KB. quick
// makes the pictures small.
int run_streamed_bench(const QString& program, bool quick);
