#include "group_thousands.h"
#include "has_image_lib.h"
#include "image_probe.h"
#include "stego_engine.h"
#include "wav_file.h"

#include <QFileInfo>

#include <algorithm>

QString StegoEngine::capacity_info(const QString& carrier) {
    const QString unknown = QStringLiteral("Unknown");
    try {
        const QString method = detect_method(carrier);
        const QFileInfo info(carrier);
        if (!info.isFile() || !info.isReadable())
            return unknown;
        if (method == u"image" && HAS_IMAGE_LIB) {
            ImageHeader header;
            if (!read_image_header(carrier, &header).isEmpty())
                return unknown;
            const qint64 bits = header.width * header.height * std::min(header.channels, 3);
            return u'~' + group_thousands(bits / 8) + QStringLiteral(" bytes (image LSB)");
        }
        if (method == u"audio") {
            WavHeader header;
            if (!read_wav_header(carrier, &header).isEmpty())
                return unknown;
            return u'~' + group_thousands(header.frame_count / 8) + QStringLiteral(" bytes (audio LSB)");
        }
        const QString size = group_thousands(info.size());
        if (method == u"text")
            return QStringLiteral("Unlimited (zero-width injection, carrier ") + size + QStringLiteral(" B)");
        return QStringLiteral("Unlimited (EOF append, carrier ") + size + QStringLiteral(" B)");
    } catch (...) {
        return unknown;
    }
}
