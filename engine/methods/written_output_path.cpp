// SPDX-License-Identifier: GPL-3.0-or-later
#include "methods/written_output_path.h"

#include "file_extension.h"
#include "methods/method.h"

#include <QSet>

namespace quenvale {

namespace {

const QSet<QString> BECOME_PNG = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".gif")};

} // namespace

QString written_output_path(const QString& carrier, const QString& requested_output) {
    const QString ext = file_extension(requested_output).toLower();
    switch (method_of(carrier)) {
    case Method::image:
        return BECOME_PNG.contains(ext) ? replace_extension(requested_output, QStringLiteral(".png"))
                                        : requested_output;
    case Method::audio:
        return ext == u".wav" ? requested_output : replace_extension(requested_output, QStringLiteral(".wav"));
    case Method::text:
    case Method::binary:
        break;
    }
    return requested_output;
}

} // namespace quenvale
