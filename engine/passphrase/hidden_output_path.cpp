// SPDX-License-Identifier: GPL-3.0-or-later
#include "passphrase/hidden_output_path.h"

#include "file_extension.h"
#include "files/file_io.h"
#include "methods/written_output_path.h"

#include <QFile>

namespace quenvale {

bool stays_jpeg(const QString& carrier) {
#ifdef QUENVALE_HAVE_JPEG
    QFile file;
    if (!open_regular_file(carrier, &file).ok())
        return false;
    return file.read(3) == QByteArrayView("\xff\xd8\xff");
#else
    Q_UNUSED(carrier);
    return false;
#endif
}

bool named_as_jpeg(const QString& path) {
    const QString ext = file_extension(path).toLower();
    return ext == u".jpg" || ext == u".jpeg";
}

bool written_as_jpeg(const QString& carrier, const QString& output) {
    return named_as_jpeg(output) && stays_jpeg(carrier);
}

Status check_hidden_output(const QString& carrier, const QString& output) {
    if (output.isEmpty() || named_as_jpeg(output) || !stays_jpeg(carrier))
        return {};
    const QString ext = file_extension(output);
    const QString format = ext.size() > 1 ? ext.mid(1).toUpper() : QStringLiteral("another format");
    return QStringLiteral("A JPEG saved as %1 can be recognised as a changed JPEG: keep the output a .jpg").arg(format);
}

QString hidden_output_path(const QString& carrier, const QString& requested_output) {
    if (written_as_jpeg(carrier, requested_output))
        return requested_output;
    return written_output_path(carrier, requested_output);
}

} // namespace quenvale
