// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/load_rgb_image.h"

#include "formats/picture/image_plugin_messages.h"
#include "formats/picture/open_whole_picture.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace quenvale {

namespace {

// Qt reads a grey PNG with a colour key into a grey colour table whose keyed entry it sets to
// transparent black, losing the grey that the pixels store. Dropping alpha keeps the stored colour,
// as the row reader does, so the table is made the plain grey ramp of the file's depth again.
void restore_keyed_grey(QFile& file, QImage* image) {
    if (!file.seek(0))
        return;
    const QByteArray head = file.read(26);
    if (head.size() < 26 || head.mid(12, 4) != "IHDR" || head[25] != 0 || head[24] > 8)
        return;
    const int levels = 1 << head[24];
    QList<QRgb> table = image->colorTable();
    for (qsizetype i = 0; i < table.size() && i < levels; ++i) {
        const int grey = static_cast<int>(i * 255 / (levels - 1));
        table[i] = qRgb(grey, grey, grey);
    }
    image->setColorTable(table);
}

} // namespace

Status load_rgb_image(const QString& path, QImage* image) {
    const QString shown = QDir::toNativeSeparators(path);
    const ImagePluginMessages messages;
    QFile file;
    QImageReader reader;
    if (Status status = open_whole_picture(path, &file, &reader); !status.ok())
        return status;
    const bool png = reader.format() == "png";
    QImage decoded = reader.read();
    if (decoded.isNull())
        return whole_picture_failure(shown, reader, messages);
    if (png && decoded.format() == QImage::Format_Indexed8)
        restore_keyed_grey(file, &decoded);
    if (decoded.format() == QImage::Format_RGB32 || decoded.format() == QImage::Format_ARGB32) {
        *image = std::move(decoded);
        return {};
    }
    // Other forms go through 8-bit RGB: Qt drops alpha on the way there without blending,
    // and from 16-bit or premultiplied pixels it keeps more precision than the 32-bit forms.
    *image = std::move(decoded).convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
    if (image->isNull())
        return QStringLiteral("Not enough memory for this image.");
    return {};
}

} // namespace quenvale
