// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/samples/sample_rows.h"
#include "status.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace quenvale {

// Opens the carrier at path for reading its samples, by its content and not by its name: PNG
// (grey, grey and alpha, RGB, RGBA of every depth) and uncompressed 24- or 32-bit BMP row by row,
// JPEG and the common TIFFs row by row in the form Qt decodes them to, 8- or 16-bit PCM WAV a run
// at a time, other pictures Qt reads (WebP, rarer TIFFs) whole in the form Qt decodes them to. Palette pictures (GIF
// among them), interlaced PNG, other BMPs and other sample widths are refused with a text that says why.
Status open_sample_reader(const QString& path, std::unique_ptr<SampleReader>* reader);

// The layout open_sample_reader's reader would have, read from headers only: cheap enough for the
// look-ups after every change of a path, where a picture Qt reads must not be decoded whole.
// *whole, when given, says whether such a reader would read the picture whole through Qt.
Status read_sample_layout(const QString& path, SampleLayout* layout, bool* whole = nullptr);

// Opens a writer of a file of the reader's kind in format (as Qt names formats: "png", "bmp",
// "tif", "webp", ..., or "wav") on device. Fails, writing nothing, when that format cannot hold the
// carrier's samples unchanged (a BMP holds no grey, no 16 bits and no alpha, for one).
Status open_sample_writer(const SampleReader& reader, const QByteArray& format, QIODevice* device,
                          std::unique_ptr<SampleWriter>* writer);

// The same in the carrier's own format (SampleReader::own_format: a JPEG carrier gives a PNG).
Status open_sample_writer(const SampleReader& reader, QIODevice* device, std::unique_ptr<SampleWriter>* writer);

} // namespace quenvale
