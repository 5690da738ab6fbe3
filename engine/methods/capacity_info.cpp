// SPDX-License-Identifier: GPL-3.0-or-later
#include "methods/capacity_estimate.h"

#include "files/file_io.h"
#include "formats/picture/image_probe.h"
#include "formats/wav/wav_file.h"
#include "group_thousands.h"
#include "guarded.h"
#include "has_image_lib.h"
#include "methods/method.h"
#include "stego_engine.h"

#include <QFile>

#include <algorithm>

namespace quenvale {

namespace {

Status estimate_of(const QString& carrier, QString* estimate) {
    const Method method = method_of(carrier);
    QFile file;
    if (Status status = open_regular_file(carrier, &file); !status.ok())
        return status;
    const qint64 size = file.size();
    file.close();
    if (method == Method::image && HAS_IMAGE_LIB) {
        ImageHeader header;
        if (Status status = read_image_header(carrier, &header); !status.ok())
            return status;
        const qint64 bits = header.width * header.height * std::min(header.channels, 3);
        *estimate = u'~' + group_thousands(bits / 8) + QStringLiteral(" bytes (image LSB)");
        return {};
    }
    if (method == Method::audio) {
        WavHeader header;
        if (Status status = read_wav_header(carrier, &header); !status.ok())
            return status;
        *estimate = u'~' + group_thousands(header.frame_count / 8) + QStringLiteral(" bytes (audio LSB)");
        return {};
    }
    if (method == Method::text)
        *estimate =
            QStringLiteral("Unlimited (zero-width injection, carrier ") + group_thousands(size) + QStringLiteral(" B)");
    else
        *estimate = QStringLiteral("Unlimited (EOF append, carrier ") + group_thousands(size) + QStringLiteral(" B)");
    return {};
}

} // namespace

Status capacity_estimate(const QString& carrier, QString* estimate) {
    const StegoResult estimated = guarded([&]() -> StegoResult {
        QString text;
        const Status status = estimate_of(carrier, &text);
        return status.ok() ? StegoResult{true, text} : StegoResult{false, status.error()};
    });
    if (!estimated.ok)
        return estimated.text;
    *estimate = estimated.text;
    return {};
}

} // namespace quenvale

QString StegoEngine::capacity_info(const QString& carrier) {
    QString estimate;
    return quenvale::capacity_estimate(carrier, &estimate).ok() ? estimate : UNKNOWN_CAPACITY;
}
