#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <cstdint>

// Carrier files built inside the tests.

inline bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An RGB picture with varied pixels, saved in the format its extension names.
inline bool write_picture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 13) & 0xff, (x + y) & 0xff));
    }
    return image.save(path);
}

// A PCM WAV file of 8-bit or 16-bit samples following a simple ramp.
inline bool write_wav(const QString& path, int frames, int channels, int bits) {
    const int block = channels * bits / 8;
    const std::uint32_t data_size = std::uint32_t(frames) * std::uint32_t(block);
    QByteArray bytes;
    const auto put16 = [&bytes](std::uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    const auto put32 = [&bytes](std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    bytes.append("RIFF");
    put32(36 + data_size);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(std::uint16_t(channels));
    put32(44100);
    put32(44100u * std::uint32_t(block));
    put16(std::uint16_t(block));
    put16(std::uint16_t(bits));
    bytes.append("data");
    put32(data_size);
    for (int i = 0; i < frames * channels; ++i) {
        if (bits == 8)
            bytes.append(char(i & 0xff));
        else
            put16(std::uint16_t(i * 31));
    }
    return write_bytes(path, bytes);
}
