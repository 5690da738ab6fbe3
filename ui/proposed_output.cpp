#include "proposed_output.h"

#include "file_extension.h"

#include <QDir>

QString proposed_output(const QString& carrier, const QString& method) {
    const QString stem = file_stem(carrier);
    QString ext = file_extension(carrier);
    const QString lower = ext.toLower();
    if (method == u"image" && (lower == u".jpg" || lower == u".jpeg" || lower == u".gif"))
        ext = QStringLiteral(".png");
    // The carrier's folder part as written, its separator included; empty for a bare name.
    const QString folder = carrier.left(carrier.size() - stem.size() - file_extension(carrier).size());
    return QDir::toNativeSeparators(folder + stem + QStringLiteral("_steg") + ext);
}
