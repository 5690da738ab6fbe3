// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/image_probe.h"
#include "formats/wav/wav_file.h"
#include "group_thousands.h"
#include "has_image_lib.h"
#include "methods/method.h"
#include "stego_engine.h"

#include <QFileInfo>

#include <algorithm>

using quenvale::group_thousands;
using quenvale::Method;

QString StegoEngine::capacity_info(const QString& carrier) {
    const QString& unknown = UNKNOWN_CAPACITY;
    try {
        const Method method = quenvale::method_of(carrier);
        const QFileInfo info(carrier);
        if (!info.isFile() || !info.isReadable())
            return unknown;
        if (method == Method::image && quenvale::HAS_IMAGE_LIB) {
            quenvale::ImageHeader header;
            if (!quenvale::read_image_header(carrier, &header).ok())
                return unknown;
            const qint64 bits = header.width * header.height * std::min(header.channels, 3);
            return u'~' + group_thousands(bits / 8) + QStringLiteral(" bytes (image LSB)");
        }
        if (method == Method::audio) {
            quenvale::WavHeader header;
            if (!quenvale::read_wav_header(carrier, &header).ok())
                return unknown;
            return u'~' + group_thousands(header.frame_count / 8) + QStringLiteral(" bytes (audio LSB)");
        }
        const QString size = group_thousands(info.size());
        if (method == Method::text)
            return QStringLiteral("Unlimited (zero-width injection, carrier ") + size + QStringLiteral(" B)");
        return QStringLiteral("Unlimited (EOF append, carrier ") + size + QStringLiteral(" B)");
    } catch (...) {
        return unknown;
    }
}
