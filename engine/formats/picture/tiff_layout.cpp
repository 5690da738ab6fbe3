// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/tiff_layout.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace quenvale {

bool read_tiff_layout(QFile& file, TiffLayout* layout) {
    char head[8];
    if (!file.seek(0) || file.read(head, 8) != 8)
        return false;
    const bool little = std::memcmp(head, "II*", 4) == 0;
    if (!little && std::memcmp(head, "MM\0*", 4) != 0)
        return false; // BigTIFF and the like
    const auto u16 = [little](const char* p) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const auto u32 = [little](const char* p) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const qint64 directory = u32(head + 4);
    char count_bytes[2];
    if (!file.seek(directory) || file.read(count_bytes, 2) != 2)
        return false;
    const qint64 entries = u16(count_bytes);
    const QByteArray table = file.read(entries * 12);
    if (table.size() != entries * 12)
        return false;
    for (qint64 i = 0; i < entries; ++i) {
        const char* entry = table.constData() + i * 12;
        const quint16 tag = u16(entry);
        const quint16 type = u16(entry + 2);
        // A SHORT value sits in the first two bytes of the value field, a LONG in all four.
        const quint32 value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        if (tag == 262)
            layout->palette = value == 3;
        else if (tag == 277)
            layout->samples = std::max<qint64>(layout->samples, value);
    }
    return true;
}

} // namespace quenvale
