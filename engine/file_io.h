#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <initializer_list>

class QFile;
class QIODevice;

// Opens path for reading, refusing anything but a regular file (or a link to one) before it is
// opened. Returns an empty text on success, otherwise the reason.
QString open_regular_file(const QString& path, QFile* file);

// Reads a whole file. Returns an empty text on success, otherwise the reason.
QString read_whole_file(const QString& path, QByteArray* contents);

// Reads the finished file through the given path before it replaces anything. Returns an
// empty text when the file holds what was meant, otherwise the reason to give up.
using ReadBack = std::function<QString(const QString& readable_path)>;

// Writes the parts, in order, to a new file beside path and renames it over path only when
// every byte is on disk and read_back, if given, accepted it. On failure or a stop nothing at
// path changes and no temporary file is left. A replaced file's mode (and, for root, its owner)
// carries over. Returns an empty text on success, otherwise the reason.
QString write_atomically(const QString& path, std::initializer_list<QByteArrayView> parts,
                         const ReadBack& read_back = {});

// The same, for output too large to build in memory first: write puts the bytes on the
// new file itself and returns an empty text on success, otherwise the reason.
QString write_atomically(const QString& path, const std::function<QString(QIODevice*)>& write,
                         const ReadBack& read_back = {});
