// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <initializer_list>

class QFile;
class QIODevice;

namespace quenvale {

// Opens path for reading, refusing anything but a regular file (or a link to one) before it is
// opened.
Status open_regular_file(const QString& path, QFile* file);

// Reads a whole file.
Status read_whole_file(const QString& path, QByteArray* contents);

// Reads the finished file through the given path before it replaces anything. Succeeds when
// the file holds what was meant, otherwise gives the reason to give up.
using ReadBack = std::function<Status(const QString& readable_path)>;

// Writes the parts, in order, to a new file beside path and renames it over path only when
// every byte is on disk and read_back, if given, accepted it. On failure or a stop nothing at
// path changes and no temporary file is left. A replaced file's mode (and, for root, its owner)
// carries over.
Status write_atomically(const QString& path, std::initializer_list<QByteArrayView> parts,
                        const ReadBack& read_back = {});

// The same, for output too large to build in memory first: write puts the bytes on the
// new file itself.
Status write_atomically(const QString& path, const std::function<Status(QIODevice*)>& write,
                        const ReadBack& read_back = {});

// Copies length bytes of source from offset on to the end of the device a write_atomically
// callback was given, in the kernel where it can (copy_file_range) and otherwise through a fixed
// buffer; either way memory stays small and a stop is seen between slices. A length of
// TO_THE_END copies until the file ends, whatever size the system reports for it (files in
// /proc report none).
constexpr qint64 TO_THE_END = -1;
Status copy_file_part(QFile& source, qint64 offset, qint64 length, QIODevice* device);

} // namespace quenvale
