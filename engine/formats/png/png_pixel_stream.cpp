// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/png/png_pixel_stream.h"

#include <QIODevice>
#include <QtEndian>

#include <spng.h>

#include <algorithm>
#include <cstring>

namespace quenvale {

namespace {

constexpr qint64 HEADER_SIZE = 8; // length and type
constexpr qint64 CRC_SIZE = 4;

// Bit 5 of a chunk type's first letter (lower case) marks an ancillary chunk.
bool kept(const char* type) {
    return (type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0;
}

} // namespace

int PngPixelStream::_next_chunk() {
    for (;;) {
        char header[HEADER_SIZE];
        const qint64 got = _file->read(header, HEADER_SIZE);
        if (got < 0)
            return SPNG_IO_ERROR;
        if (got < HEADER_SIZE)
            return SPNG_IO_EOF;
        const qint64 length = qFromBigEndian<quint32>(header);
        if (kept(header + 4)) {
            _header = QByteArray(header, HEADER_SIZE);
            _header_at = 0;
            _left = length + CRC_SIZE;
            return 0;
        }
        // A length past the end leaves the next read at the end, which fails as a cut file does.
        if (!_file->seek(std::min(_file->pos() + length + CRC_SIZE, _file->size())))
            return SPNG_IO_ERROR;
    }
}

int PngPixelStream::read(char* dest, qint64 length) {
    while (length > 0) {
        if (_signature_left > 0) {
            // The signature goes on as it is.
            const qint64 n = std::min(length, _signature_left);
            const qint64 got = _file->read(dest, n);
            if (got < 0)
                return SPNG_IO_ERROR;
            if (got < n)
                return SPNG_IO_EOF;
            _signature_left -= n;
            dest += n;
            length -= n;
            continue;
        }
        if (_header_at < _header.size()) {
            const qint64 n = std::min<qint64>(length, _header.size() - _header_at);
            std::memcpy(dest, _header.constData() + _header_at, size_t(n));
            _header_at += n;
            dest += n;
            length -= n;
            continue;
        }
        if (_left == 0) {
            if (const int code = _next_chunk(); code != 0)
                return code;
            continue;
        }
        const qint64 n = std::min(length, _left);
        const qint64 got = _file->read(dest, n);
        if (got < 0)
            return SPNG_IO_ERROR;
        if (got < n)
            return SPNG_IO_EOF;
        _left -= n;
        dest += n;
        length -= n;
    }
    return 0;
}

} // namespace quenvale
