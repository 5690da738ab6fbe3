#pragma once

#include "status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <initializer_list>

class QIODevice;

namespace quenvale {

// Reads a whole file.
Status read_whole_file(const QString& path, QByteArray* contents);

// Writes the parts, in order, to a temporary file beside path and renames it over
// path only when every byte is on disk. On failure nothing at path changes and the
// temporary file is gone.
Status write_atomically(const QString& path, std::initializer_list<QByteArrayView> parts);

// The same, for output too large to build in memory first: write puts the bytes on the
// temporary file itself.
Status write_atomically(const QString& path, const std::function<Status(QIODevice*)>& write);

} // namespace quenvale
