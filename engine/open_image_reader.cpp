#include "open_image_reader.h"

#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

QString open_image_reader(const QString& path, QFile* file, QImageReader* reader) {
    if (QString error = open_regular_file(path, file); !error.isEmpty())
        return error;
    reader->setDevice(file);
    reader->setDecideFormatFromContent(true);
    reader->setAutoTransform(false);
    return {};
}
