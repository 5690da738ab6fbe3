// SPDX-License-Identifier: GPL-3.0-or-later
#include "path_argument.h"

#include "frame/utf8.h"

#include <QString>

namespace quenvale {

namespace {

// The name as it can be shown: each byte that is not part of a well-formed character, and each
// control character, as \xNN.
QString printable(const QByteArray& bytes) {
    static const QByteArray REPLACEMENT = QByteArrayLiteral("\xEF\xBF\xBD");
    QByteArray shown;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        char32_t code_point = 0;
        const int length = next_code_point(p, end, &code_point);
        const QByteArrayView sequence(p, length);
        const bool broken = code_point == 0xFFFD && sequence != REPLACEMENT;
        if (broken || code_point < 0x20 || code_point == 0x7F) {
            for (const char byte : sequence)
                shown += "\\x" + QByteArray(1, byte).toHex().toUpper();
        } else {
            shown += sequence;
        }
        p += length;
    }
    return QString::fromUtf8(shown);
}

} // namespace

Status path_argument(const QByteArray& bytes, QString* path) {
    *path = QString::fromUtf8(bytes);
    if (path->toUtf8() == bytes)
        return {};
    return QString(QStringLiteral("the file name ") + printable(bytes) +
                   QStringLiteral(" cannot be used: its bytes are not valid in the system's encoding."));
}

} // namespace quenvale
