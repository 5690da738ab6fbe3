// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/declared_pixels_check.h"

#include "formats/picture/bmp_layout.h"
#include "formats/picture/tiff_layout.h"
#include "group_thousands.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace quenvale {

namespace {

// How many bytes of pixel data an uncompressed BMP declares, and how many it holds; both 0
// for a BMP whose pixels are compressed or whose header this does not know.
struct BmpData {
    qint64 declared = 0;
    qint64 present = 0;
};

BmpData bmp_pixel_data(QFile& file) {
    if (!file.seek(0))
        return {};
    const QByteArray head = file.read(BMP_FILE_HEADER_BYTES + 20);
    if (head.size() < BMP_FILE_HEADER_BYTES + 20 || !head.startsWith("BM"))
        return {};
    const char* p = head.constData();
    const qint64 offset = qFromLittleEndian<quint32>(p + 10);
    const quint32 info_size = qFromLittleEndian<quint32>(p + 14);
    // The old OS/2 header holds 16-bit sizes and no compression.
    const bool old_header = info_size == 12;
    if (info_size < 40 && !old_header)
        return {};
    const qint64 width = old_header ? qFromLittleEndian<quint16>(p + 18) : qFromLittleEndian<qint32>(p + 18);
    const qint64 height =
        old_header ? qFromLittleEndian<quint16>(p + 20) : std::abs(qint64(qFromLittleEndian<qint32>(p + 22)));
    const qint64 bits = qFromLittleEndian<quint16>(p + (old_header ? 24 : 28));
    const quint32 compression = old_header ? BMP_RGB : qFromLittleEndian<quint32>(p + 30);
    if (compression != BMP_RGB && compression != BMP_BITFIELDS && compression != BMP_ALPHABITFIELDS)
        return {};
    if (width <= 0 || bits <= 0 || bits > 64)
        return {};
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 present = std::max<qint64>(0, file.size() - offset);
    // Compared by division first: a hostile width and height can overflow the product.
    if (height > std::numeric_limits<qint64>::max() / stride)
        return {std::numeric_limits<qint64>::max(), present};
    return {stride * height, present};
}

// Enough of a GIF to reach its first image descriptor past any usual extensions.
constexpr qint64 GIF_HEAD_LIMIT = 64 * 1024;

// Frames are drawn onto the logical screen, which the decoder allocates whole; where the
// screen declares a side of zero the decoder takes it from the first frame's far edge.
qint64 gif_screen_pixels(const QByteArray& head) {
    if (head.size() < 13)
        return 0;
    const auto u16 = [&head](qsizetype at) { return qint64(qFromLittleEndian<quint16>(head.constData() + at)); };
    qint64 width = u16(6);
    qint64 height = u16(8);
    const auto flags = static_cast<unsigned char>(head[10]);
    qsizetype at = 13 + ((flags & 0x80) ? 3 * (qsizetype(2) << (flags & 7)) : 0);
    while (at < head.size() && head[at] == '\x21') {
        at += 2; // introducer and label, then sub-blocks up to an empty one
        while (at < head.size() && head[at] != 0)
            at += 1 + static_cast<unsigned char>(head[at]);
        ++at;
    }
    if (at + 9 <= head.size() && head[at] == '\x2C') {
        width = std::max(width, u16(at + 1) + u16(at + 5));
        height = std::max(height, u16(at + 3) + u16(at + 7));
    }
    return width * height;
}

// How many pixel values a decoder sets up for the picture at path of the given format and
// size: more than width × height for a TIFF of several samples per pixel or a GIF whose
// logical screen exceeds its frame.
qint64 decoded_pixel_units(const QString& path, const QByteArray& format, QSize size) {
    qint64 units = qint64(size.width()) * size.height();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return units;
    if (format == "tiff") {
        TiffLayout layout;
        if (read_tiff_layout(file, &layout))
            units *= std::max<qint64>(layout.samples, 1);
    } else if (format == "gif") {
        units = std::max(units, gif_screen_pixels(file.read(GIF_HEAD_LIMIT)));
    }
    return units;
}

} // namespace

Status check_pixel_values(const QString& shown, qint64 values, qint64 file_size) {
    if (values <= file_size * MAX_PIXELS_PER_FILE_BYTE)
        return {};
    return QStringLiteral("Cannot read image %1: its header declares %2 pixel values, more than its %3 bytes can hold.")
        .arg(shown, group_thousands(values), group_thousands(file_size));
}

Status check_declared_pixels(const QString& path, QFile& file, QImageReader& reader) {
    const QString shown = QDir::toNativeSeparators(path);
    QSize size = reader.size();
    // Qt's BMP reader gives a picture stored top down a negative height.
    if (size != QSize())
        size = QSize(std::abs(size.width()), std::abs(size.height()));
    if (!size.isValid())
        return {}; // nothing declared; decoding will tell
    if (size.isEmpty())
        return QStringLiteral("Cannot read image %1: its header declares %2 × %3 pixels.")
            .arg(shown, group_thousands(size.width()), group_thousands(size.height()));
    const QByteArray format = reader.format();
    const qint64 units = format != "webp" ? decoded_pixel_units(path, format, size) : 0;
    if (Status status = check_pixel_values(shown, units, file.size()); !status.ok())
        return status;
    if (format == "bmp") {
        // The reader goes on from where the file stands.
        const qint64 position = file.pos();
        const BmpData data = bmp_pixel_data(file);
        file.seek(position);
        if (data.present < data.declared)
            return QStringLiteral("Cannot read image %1: its pixel data is cut short (%2 of %3 bytes present).")
                .arg(shown, group_thousands(data.present), group_thousands(data.declared));
    }
    return {};
}

} // namespace quenvale
