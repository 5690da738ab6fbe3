#include "has_image_lib.h"

#include <QImageReader>
#include <QImageWriter>

namespace quenvale {

bool HAS_IMAGE_LIB = false;

bool probe_image_lib() {
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    return readable.contains("png") && readable.contains("jpeg") && writable.contains("png");
}

} // namespace quenvale
