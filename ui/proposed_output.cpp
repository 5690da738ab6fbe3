#include "proposed_output.h"

#include "file_extension.h"

#include <QDir>

QString proposed_output(const QString& carrier, const QString& method) {
    const QString stem = file_stem(carrier);
    const QString carrier_ext = file_extension(carrier);
    const QString lower = carrier_ext.toLower();
    const bool to_png = method == u"image" && (lower == u".jpg" || lower == u".jpeg" || lower == u".gif");
    const QString ext = to_png ? QStringLiteral(".png") : carrier_ext;
    // The carrier's folder part as written, its separator included; empty for a bare name.
    const QString folder = carrier.left(carrier.size() - stem.size() - carrier_ext.size());
    return QDir::toNativeSeparators(folder + stem + QStringLiteral("_steg") + ext);
}
