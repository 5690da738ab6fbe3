// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png/png_chunk.h"

#include <QtEndian>

#include <zlib.h>

namespace quenvale {

void append_png_chunk(QByteArray* out, const char (&type)[5], QByteArrayView data) {
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    out->append(length, 4);
    const qsizetype start = out->size();
    out->append(type, 4);
    out->append(data);
    const auto* covered = reinterpret_cast<const Bytef*>(out->constData() + start);
    const quint32 crc = quint32(crc32_z(0, covered, size_t(out->size() - start)));
    char tail[4];
    qToBigEndian<quint32>(crc, tail);
    out->append(tail, 4);
}

} // namespace quenvale
