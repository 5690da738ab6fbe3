// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bmp/bmp_stored_rows.h"

#include "formats/picture/bmp_layout.h"
#include "formats/picture/image_width.h"
#include "group_thousands.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace quenvale {

namespace {

quint32 u32_at(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 u16_at(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

} // namespace

BmpStoredRows::BmpStoredRows(const QString& path) : _file(path), _shown(QDir::toNativeSeparators(path)) {}

Status BmpStoredRows::open(bool* streamable) {
    if (!_file.open(QIODevice::ReadOnly))
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    // The file header and the longest header we read a field of: the 40-byte info header and
    // the colour and alpha masks that follow it (or sit inside the larger headers).
    const QByteArray head = _file.read(BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES + 16);
    if (head.size() < BMP_FILE_HEADER_BYTES + 4 || !head.startsWith("BM"))
        return _failure(QStringLiteral("its header is cut short"));
    const quint32 info_size = u32_at(head, 14);
    // The OS/2 header of 12 bytes and unknown sizes are left to the whole-picture loader.
    if (info_size < BMP_INFO_HEADER_BYTES || info_size > 1024)
        return {};
    if (head.size() < BMP_FILE_HEADER_BYTES + int(BMP_INFO_HEADER_BYTES))
        return _failure(QStringLiteral("its header is cut short"));
    const quint16 depth = u16_at(head, 28);
    const quint32 compression = u32_at(head, 30);
    if (depth != 24 && depth != 32)
        return {};
    if (compression == BMP_BITFIELDS) {
        // Only the usual masks keep 8 bits of each colour where a 32-bit pixel normally has them.
        if (depth != 32 || head.size() < BMP_FILE_HEADER_BYTES + int(BMP_INFO_HEADER_BYTES) + 12)
            return {};
        if (u32_at(head, 54) != 0x00ff0000u || u32_at(head, 58) != 0x0000ff00u || u32_at(head, 62) != 0x000000ffu)
            return {};
        // Headers from version 3 on hold an alpha mask after the colour ones.
        _has_alpha = info_size >= BMP_INFO_HEADER_BYTES + 16 &&
                     head.size() >= BMP_FILE_HEADER_BYTES + int(BMP_INFO_HEADER_BYTES) + 16 &&
                     u32_at(head, 66) == 0xff000000u;
    } else if (compression != BMP_RGB) {
        return {};
    }
    const qint32 width = qint32(u32_at(head, 18));
    const qint32 height = qint32(u32_at(head, 22));
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return _failure(QStringLiteral("its header declares %1 × %2 pixels")
                            .arg(group_thousands(width), group_thousands(std::abs(qint64(height)))));
    _width = width;
    _height = std::abs(qint64(height));
    _bottom_up = height > 0;
    _bytes_per_pixel = depth / 8;
    _stride = (_width * depth + 31) / 32 * 4;
    _pixels_offset = u32_at(head, 10);
    if (_pixels_offset < BMP_FILE_HEADER_BYTES + qint64(info_size))
        return _failure(QStringLiteral("its pixel data starts inside its header"));
    // Every row with its padding, as the whole-picture loader demands.
    const qint64 present = std::max<qint64>(0, _file.size() - _pixels_offset);
    if (_height > present / _stride) {
        constexpr qint64 MOST = std::numeric_limits<qint64>::max();
        const qint64 declared = _height > MOST / _stride ? MOST : _stride * _height;
        return _failure(QStringLiteral("its pixel data is cut short (%1 of %2 bytes present)")
                            .arg(group_thousands(present), group_thousands(declared)));
    }
    if (Status status = check_image_width(_shown, _width, _height); !status.ok())
        return status;
    _blocks.start(_pixels_offset, _stride, _height, _bottom_up);
    *streamable = true;
    return {};
}

Status BmpStoredRows::next_row(const uchar** row) {
    if (!_blocks.next(_file, row))
        return _failure(QStringLiteral("the file ends before its pixel data does"));
    return {};
}

QString BmpStoredRows::_failure(const QString& reason) const {
    return QStringLiteral("Cannot read image %1: %2.").arg(_shown, reason);
}

} // namespace quenvale
