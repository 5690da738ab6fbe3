#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <initializer_list>

class QIODevice;

// Reads a whole file. Returns an empty text on success, otherwise the reason.
QString read_whole_file(const QString& path, QByteArray* contents);

// Writes the parts, in order, to a temporary file beside path and renames it over
// path only when every byte is on disk. On failure nothing at path changes and the
// temporary file is gone. Returns an empty text on success, otherwise the reason.
QString write_atomically(const QString& path, std::initializer_list<QByteArrayView> parts);

// The same, for output too large to build in memory first: write puts the bytes on the
// temporary file itself and returns an empty text on success, otherwise the reason.
QString write_atomically(const QString& path, const std::function<QString(QIODevice*)>& write);
