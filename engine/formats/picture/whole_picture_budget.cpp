// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/whole_picture_budget.h"

#include "formats/picture/image_plugin_messages.h"
#include "formats/picture/open_whole_picture.h"
#include "group_thousands.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace quenvale {

Status check_whole_picture_budget(const QString& path) {
    const ImagePluginMessages messages;
    QFile file;
    QImageReader reader;
    if (Status status = open_whole_picture(path, &file, &reader); !status.ok())
        return status;
    const QSize size = reader.size();
    // Qt decodes to 32-bit pixels at least; 16-bit channels take twice that.
    const QImage::Format format = reader.imageFormat();
    const qint64 pixel_bytes =
        format == QImage::Format_Invalid ? 4 : std::max<qint64>(4, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    const qint64 bytes = std::abs(qint64(size.width())) * std::abs(qint64(size.height())) * pixel_bytes;
    if (bytes <= WHOLE_PICTURE_BUDGET)
        return {};
    return QStringLiteral("Cannot read image %1: its form is decoded whole, into %2 MB, more than the %3 MB a job may "
                          "take; save it as PNG.")
        .arg(QDir::toNativeSeparators(path), group_thousands((bytes + (1 << 20) - 1) >> 20),
             group_thousands(WHOLE_PICTURE_BUDGET >> 20));
}

} // namespace quenvale
