#include "group_thousands.h"
#include "has_image_lib.h"
#include "stego_engine.h"

#include <QFileInfo>

QString StegoEngine::capacity_info(const QString& carrier) {
    const QString unknown = QStringLiteral("Unknown");
    try {
        const QString method = detect_method(carrier);
        const QFileInfo info(carrier);
        if (!info.isFile() || !info.isReadable())
            return unknown;
        if ((method == u"image" && HAS_IMAGE_LIB) || method == u"audio")
            return unknown;
        const QString size = group_thousands(info.size());
        if (method == u"text")
            return QStringLiteral("Unlimited (zero-width injection, carrier ") + size + QStringLiteral(" B)");
        return QStringLiteral("Unlimited (EOF append, carrier ") + size + QStringLiteral(" B)");
    } catch (...) {
        return unknown;
    }
}
