#include "open_image_reader.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace quenvale {

Status open_image_reader(const QString& path, QFile* file, QImageReader* reader) {
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
               file->errorString();
    reader->setDevice(file);
    reader->setDecideFormatFromContent(true);
    reader->setAutoTransform(false);
    return {};
}

} // namespace quenvale
