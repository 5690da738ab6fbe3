// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/wav/wav_file.h"

#include "files/file_io.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace quenvale {

namespace {

constexpr quint16 FORMAT_PCM = 1;
constexpr quint16 FORMAT_EXTENSIBLE = 0xFFFE;
constexpr qint64 PCM_FMT_SIZE = 16;
constexpr qint64 EXTENSIBLE_FMT_SIZE = 40;
constexpr int CANONICAL_HEADER_SIZE = 44;
// The sub-format GUID of extensible PCM after its leading two-byte format tag.
const QByteArray GUID_TAIL = QByteArray::fromHex("000000001000800000aa00389b71");

quint16 u16_at(const char* p) {
    return qFromLittleEndian<quint16>(p);
}

quint32 u32_at(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

QString chunk_name(const char* id) {
    return QString::fromLatin1(id, 4);
}

bool read_exactly(QIODevice* device, char* into, qint64 size) {
    return device->read(into, size) == size;
}

Status parse_fmt(const QByteArray& fmt, WavHeader* header) {
    const char* p = fmt.constData();
    if (fmt.size() < PCM_FMT_SIZE)
        return QStringLiteral("The WAV fmt chunk is too short (%1 bytes).").arg(fmt.size());
    quint16 tag = u16_at(p);
    if (tag == FORMAT_EXTENSIBLE) {
        if (fmt.size() < EXTENSIBLE_FMT_SIZE)
            return QStringLiteral("The extensible WAV fmt chunk is too short (%1 bytes).").arg(fmt.size());
        tag = u16_at(p + 24);
        if (tag != FORMAT_PCM || QByteArrayView(p + 26, 14) != GUID_TAIL)
            return QStringLiteral("unknown WAV format tag %1 (extensible)").arg(tag);
    } else if (tag != FORMAT_PCM) {
        return QStringLiteral("unknown WAV format tag %1").arg(tag);
    }
    header->channels = u16_at(p + 2);
    header->frame_rate = u32_at(p + 4);
    const int bits = u16_at(p + 14);
    if (header->channels == 0)
        return QStringLiteral("The WAV file declares zero channels.");
    if (bits == 0)
        return QStringLiteral("The WAV file declares a sample width of zero bits.");
    header->sample_width = (bits + 7) / 8;
    return {};
}

} // namespace

Status read_wav_header(QIODevice* device, WavHeader* header) {
    const qint64 end = device->size();
    char riff[12];
    if (!device->seek(0) || !read_exactly(device, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return QStringLiteral("Not a WAV file: it does not start with a RIFF WAVE header.");

    bool have_fmt = false;
    qint64 pos = sizeof riff;
    while (end - pos >= 8) {
        char chunk[8];
        if (!device->seek(pos) || !read_exactly(device, chunk, sizeof chunk))
            return QStringLiteral("Cannot read the WAV chunk at byte %1.").arg(pos);
        const qint64 size = u32_at(chunk + 4);
        const qint64 body = pos + 8;
        const qint64 remaining = end - body;
        if (size > remaining)
            return QStringLiteral("The WAV file is cut short: its \"%1\" chunk declares %2 bytes but only %3 follow.")
                .arg(chunk_name(chunk))
                .arg(size)
                .arg(remaining);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            QByteArray fmt(size, Qt::Uninitialized);
            if (!read_exactly(device, fmt.data(), size))
                return QStringLiteral("Cannot read the WAV fmt chunk.");
            if (Status status = parse_fmt(fmt, header); !status.ok())
                return status;
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_fmt)
                return QStringLiteral("The WAV file has no fmt chunk before its data.");
            header->data_offset = body;
            header->frame_count = size / header->frame_size();
            return {};
        }
        // A chunk of odd size is followed by one pad byte.
        pos = body + size + (size & 1);
    }
    return QStringLiteral("The WAV file has no data chunk.");
}

Status read_wav_header(const QString& path, WavHeader* header) {
    QFile file;
    if (Status status = open_regular_file(path, &file); !status.ok())
        return status;
    return read_wav_header(&file, header);
}

Status read_wav_file(const QString& path, WavFile* wav) {
    if (Status status = read_whole_file(path, &wav->bytes); !status.ok())
        return status;
    QBuffer buffer(&wav->bytes);
    buffer.open(QIODevice::ReadOnly);
    return read_wav_header(&buffer, &wav->header);
}

Status canonical_wav_header(const WavHeader& format, qint64 data_size, QByteArray* bytes) {
    const qint64 byte_rate = qint64(format.frame_rate) * format.frame_size();
    if (data_size > qint64(0xFFFFFFFF) - (CANONICAL_HEADER_SIZE - 8) || byte_rate > qint64(0xFFFFFFFF) ||
        format.frame_size() > 0xFFFF)
        return QStringLiteral("The audio is too large for a WAV file.");
    bytes->resize(CANONICAL_HEADER_SIZE);
    char* header = bytes->data();
    std::memcpy(header, "RIFF", 4);
    qToLittleEndian<quint32>(static_cast<quint32>(CANONICAL_HEADER_SIZE - 8 + data_size), header + 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(PCM_FMT_SIZE, header + 16);
    qToLittleEndian<quint16>(FORMAT_PCM, header + 20);
    qToLittleEndian<quint16>(static_cast<quint16>(format.channels), header + 22);
    qToLittleEndian<quint32>(format.frame_rate, header + 24);
    qToLittleEndian<quint32>(static_cast<quint32>(byte_rate), header + 28);
    qToLittleEndian<quint16>(static_cast<quint16>(format.frame_size()), header + 32);
    qToLittleEndian<quint16>(static_cast<quint16>(8 * format.sample_width), header + 34);
    std::memcpy(header + 36, "data", 4);
    qToLittleEndian<quint32>(static_cast<quint32>(data_size), header + 40);
    return {};
}

} // namespace quenvale
