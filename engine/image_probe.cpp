// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_probe.h"

#include "declared_pixels_check.h"
#include "open_image_reader.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace quenvale {

namespace {

// Qt reports grey with alpha as ARGB32, so the PNG colour type is read directly.
int png_channels(const QByteArray& head) {
    if (head.size() < 26 || std::memcmp(head.constData() + 12, "IHDR", 4) != 0)
        return 0;
    switch (static_cast<unsigned char>(head[25])) {
    case 0: // grey
    case 3: // palette
        return 1;
    case 2:
        return 3;
    case 4: // grey with alpha
        return 2;
    case 6:
        return 4;
    default:
        return 0;
    }
}

struct TiffLayout {
    qint64 samples = 1; // the largest SamplesPerPixel the first directory declares
    bool palette = false;
};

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

// Qt reports grey with alpha as ARGB32, so SamplesPerPixel is read from the first directory.
int tiff_channels(QFile& file) {
    TiffLayout layout;
    if (!read_tiff_layout(file, &layout))
        return 0;
    if (layout.palette)
        return 1;
    // Anything outside grey to CMYK is left to Qt's own reading of the format.
    return layout.samples >= 1 && layout.samples <= 4 ? static_cast<int>(layout.samples) : 0;
}

int channels_of(QImage::Format format) {
    switch (format) {
    case QImage::Format_Invalid:
        return 0;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return 1;
    default:
        return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? 4 : 3;
    }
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

} // namespace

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

Status read_image_header(const QString& path, ImageHeader* header) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file;
    QImageReader reader;
    if (Status status = open_image_reader(path, &file, &reader); !status.ok())
        return status;
    const QSize size = reader.size();
    // Some readers accept a header that declares no pixels at all (WBMP of width 0, say).
    if (size.isEmpty())
        return QStringLiteral("Cannot read image ") + shown + QStringLiteral(": ") + reader.errorString();
    if (Status status = check_declared_pixels(path, file, reader); !status.ok())
        return status;
    const QByteArray format = reader.format();
    int channels = 0;
    if (format == "gif") {
        channels = 1; // GIF stores palette indices only
    } else if (format == "webp") {
        channels = 3; // Qt's reader tells nothing before decoding; WebP stores colour, with or without alpha
    } else if (format == "png") {
        file.seek(0);
        channels = png_channels(file.read(26));
    } else if (format == "tiff") {
        channels = tiff_channels(file);
    }
    if (channels <= 0)
        channels = channels_of(reader.imageFormat());
    if (channels <= 0)
        return QStringLiteral("Cannot tell how image ") + shown + QStringLiteral(" stores its colours.");
    header->width = size.width();
    header->height = size.height();
    header->channels = channels;
    return {};
}

} // namespace quenvale
