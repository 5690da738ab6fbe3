#pragma once

#include <QString>

class QFile;
class QImageReader;

// Opens the picture at path on file and sets reader on it: the format is decided by content and
// not by name, and no stored orientation is applied. Returns an empty text on success, otherwise
// the reason.
QString open_image_reader(const QString& path, QFile* file, QImageReader* reader);
