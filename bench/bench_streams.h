// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// Figures of JPEG and TIFF carriers read row by row: hiding in and extracting from a 24-megapixel
// photo of each, beside the library's own scanline decode of the same file (libjpeg, libtiff),
// and hiding in 300-megapixel ones, whose peak memory must stay within a job's 64 MB. quick makes
// the pictures small.
int run_streams_bench(const QString& program, bool quick);

// The child side of those figures: true when args name one of its commands.
bool is_streams_command(const QStringList& args);
int run_streams_command(const QStringList& args);
