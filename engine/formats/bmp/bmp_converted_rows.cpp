// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bmp/bmp_converted_rows.h"

#include "cancellation.h"
#include "formats/picture/bmp_layout.h"
#include "formats/picture/declared_pixels_check.h"
#include "formats/picture/image_width.h"
#include "group_thousands.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace quenvale {

namespace {

constexpr quint32 BMP_RLE8 = 1;
constexpr quint32 BMP_RLE4 = 2;

// How much of the coded pixels is read at a time, and how many codes go between looks at a stop.
constexpr qint64 CODED_PIECE_BYTES = 64 * 1024;
constexpr int CODES_PER_STOP_CHECK = 4096;

quint32 u32_at(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 u16_at(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// A mask of 0x03e0 gives 5. An empty mask gives 0, as the loop would otherwise never end.
int lowest_set_bit(quint32 mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

BmpConvertedRows::BmpConvertedRows(const QString& path) : _file(path), _shown(QDir::toNativeSeparators(path)) {}

// Success has two meanings: *streamable is set true only at the two ends where rows can be read,
// and a form not handled here returns success with it still false. The checks run from cheap to
// costly, and the sizes are settled before the palette, the stride or any row is worked out from
// them.
Status BmpConvertedRows::open(bool* streamable) {
    *streamable = false;
    if (!_file.open(QIODevice::ReadOnly))
        return QString(QStringLiteral("Cannot read ") + _shown + QStringLiteral(": ") + _file.errorString());
    const QByteArray head = _file.read(BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES + 12);
    if (head.size() < BMP_FILE_HEADER_BYTES + int(BMP_INFO_HEADER_BYTES))
        return _failure(QStringLiteral("its header is cut short"));
    const quint32 info_size = u32_at(head, 14);
    if (info_size < BMP_INFO_HEADER_BYTES || info_size > 1024)
        return {};
    _depth = u16_at(head, 28);
    const quint32 compression = u32_at(head, 30);
    const bool palette = _depth == 1 || _depth == 4 || _depth == 8;
    _rle = (_depth == 8 && compression == BMP_RLE8) || (_depth == 4 && compression == BMP_RLE4);
    const bool bit_fields = compression == BMP_BITFIELDS && (_depth == 16 || _depth == 32);
    // What passes is run-length coding at its own depth, plain palette indices, plain 16-bit
    // pixels, and masks at 16 or 32 bits. Plain 24- and 32-bit pictures leave here.
    if (!_rle && !(palette && compression == BMP_RGB) && !(_depth == 16 && compression == BMP_RGB) && !bit_fields)
        return {};
    if (!palette && !_take_masks(head, bit_fields))
        return _failure(QStringLiteral("its colour masks are not usable"));
    const qint32 width = qint32(u32_at(head, 18));
    const qint32 height = qint32(u32_at(head, 22));
    // The lowest 32-bit value has no positive counterpart in 32 bits; heights are widened before
    // abs() for the same reason.
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return _failure(QStringLiteral("its header declares %1 × %2 pixels")
                            .arg(group_thousands(width), group_thousands(std::abs(qint64(height)))));
    _width = width;
    _height = std::abs(qint64(height));
    _bottom_up = height > 0;
    if (_rle && !_bottom_up)
        return _failure(QStringLiteral("its run-length coded pixels are declared top down, which the format "
                                       "does not allow"));
    if (Status status = check_image_width(_shown, _width, _height); !status.ok())
        return status;
    // Both sides are below 2^31, so their product stays under 2^62 and cannot overflow.
    if (Status status = check_pixel_values(_shown, _width * _height, _file.size()); !status.ok())
        return status;
    _pixels_offset = u32_at(head, 10);
    if (_pixels_offset < BMP_FILE_HEADER_BYTES + qint64(info_size))
        return _failure(QStringLiteral("its pixel data starts inside its header"));
    if (palette) {
        const quint32 used = u32_at(head, 46);
        // A count of zero stands for the full table of the depth: 16 colours at 4 bits, 256 at 8.
        const qint64 entries = used ? qint64(used) : qint64(1) << _depth;
        if (entries > 256)
            return _failure(QStringLiteral("its colour table declares %1 colours").arg(group_thousands(entries)));
        if (Status status = _read_palette(BMP_FILE_HEADER_BYTES + info_size, entries); !status.ok())
            return status;
    }
    if (_rle) {
        // Coded rows have no fixed length, so there is no stride to compute and no size to compare
        // with the file; missing data shows only in _decode_rle().
        if (_width * _height > RLE_BUDGET)
            return _failure(QStringLiteral("its %1 pixels are run-length coded, which is decoded whole, and a job "
                                           "holds at most %2 of them")
                                .arg(group_thousands(_width * _height), group_thousands(RLE_BUDGET)));
        *streamable = true;
        return {};
    }
    // Rows are padded to four bytes: 10 pixels of 4 bits are 40 bits, and (40 + 31) / 32 * 4 gives
    // 8 bytes.
    _stride = (_width * _depth + 31) / 32 * 4;
    const qint64 present = std::max<qint64>(0, _file.size() - _pixels_offset);
    // Dividing instead of multiplying keeps a huge declared size from overflowing the test; the
    // figure for the message is capped for the same reason.
    if (_height > present / _stride) {
        constexpr qint64 MOST = std::numeric_limits<qint64>::max();
        const qint64 declared = _height > MOST / _stride ? MOST : _stride * _height;
        return _failure(QStringLiteral("its pixel data is cut short (%1 of %2 bytes present)")
                            .arg(group_thousands(present), group_thousands(declared)));
    }
    _blocks.start(_pixels_offset, _stride, _height, _bottom_up);
    *streamable = true;
    return {};
}

// Qt's loader scales each masked value by 256 over its range, whole numbers only, and a plain
// 16-bit pixel holds five bits of each colour.
bool BmpConvertedRows::_take_masks(const QByteArray& head, bool bit_fields) {
    const quint32 masks[3] = {bit_fields ? u32_at(head, 54) : 0x7c00u, bit_fields ? u32_at(head, 58) : 0x03e0u,
                              bit_fields ? u32_at(head, 62) : 0x001fu};
    Channel* channels[3] = {&_red, &_green, &_blue};
    for (int i = 0; i < 3; ++i) {
        Channel& channel = *channels[i];
        channel.mask = masks[i];
        channel.shift = lowest_set_bit(masks[i]);
        // The green mask 0x03e0 shifts down to 31, so 32 levels and a scale of 8. An empty mask
        // has one level, and its colour is always 0.
        const quint64 levels = quint64(masks[i] >> channel.shift) + 1;
        // Only a mask of all 32 bits gets here; in 32-bit arithmetic its level count would wrap to
        // 0 and the division below would fail.
        if (levels > std::numeric_limits<quint32>::max())
            return false;
        channel.scale = quint32(256 / levels);
    }
    return true;
}

// The caller limits entries to 1 to 256. The palette is filled to 256 whatever the table holds, so
// no index byte can reach outside it. A failed seek leaves the table empty and is reported as cut
// short.
Status BmpConvertedRows::_read_palette(qint64 table_at, qint64 entries) {
    QByteArray table;
    if (_file.seek(table_at))
        table = _file.read(entries * 4);
    if (table.size() != entries * 4)
        return _failure(QStringLiteral("its colour table is cut short"));
    // Indices past the table are black, as Qt's conversion of a short table makes them.
    _palette.assign(256, qRgb(0, 0, 0));
    const auto* p = reinterpret_cast<const uchar*>(table.constData());
    for (qint64 i = 0; i < entries; ++i, p += 4)
        _palette[size_t(i)] = qRgb(p[2], p[1], p[0]);
    return {};
}

// To be called after open() has set *streamable, and at most height() times: the end of the
// picture is not checked here.
Status BmpConvertedRows::next_row(QRgb* row) {
    if (_rle) {
        // Decoding waits for the first row, so a cut file or a cancelled job is reported there and
        // not by open().
        if (_indices.empty()) {
            if (Status status = _decode_rle(); !status.ok())
                return status;
        }
        const uchar* index = _indices.data() + (_height - 1 - _next_row) * _width;
        for (qint64 x = 0; x < _width; ++x)
            row[x] = _palette[index[x]];
        ++_next_row;
        return {};
    }
    const uchar* p = nullptr;
    if (!_blocks.next(_file, &p))
        return _failure(QStringLiteral("the file ends before its pixel data does"));
    switch (_depth) {
    case 1:
        // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 5.
        for (qint64 x = 0; x < _width; ++x)
            row[x] = _palette[(p[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        // The even pixel of each pair is in the upper half of the byte.
        for (qint64 x = 0; x < _width; ++x)
            row[x] = _palette[(x & 1) ? p[x >> 1] & 0x0f : p[x >> 1] >> 4];
        break;
    case 8:
        for (qint64 x = 0; x < _width; ++x)
            row[x] = _palette[p[x]];
        break;
    default: {
        const int step = _depth / 8;
        for (qint64 x = 0; x < _width; ++x, p += step) {
            const quint32 c = step == 2 ? quint32(qFromLittleEndian<quint16>(p)) : qFromLittleEndian<quint32>(p);
            // With plain 16-bit masks a full red of 31 becomes 31 * 8 = 248, not 255.
            row[x] = qRgb(int(((c & _red.mask) >> _red.shift) * _red.scale & 0xff),
                          int(((c & _green.mask) >> _green.shift) * _green.scale & 0xff),
                          int(((c & _blue.mask) >> _blue.shift) * _blue.scale & 0xff));
        }
    }
    }
    return {};
}

// Refills from wherever the file stands, so nothing else may move _file between the seek in
// _decode_rle() and the last code. A read error counts as the end of the data.
bool BmpConvertedRows::_next_byte(uchar* byte) {
    if (_coded_at == _coded.size()) {
        _coded.resize(size_t(CODED_PIECE_BYTES));
        const qint64 got = _file.read(reinterpret_cast<char*>(_coded.data()), CODED_PIECE_BYTES);
        _coded.resize(size_t(std::max<qint64>(got, 0)));
        _coded_at = 0;
        if (_coded.empty())
            return false;
    }
    *byte = _coded[_coded_at++];
    return true;
}

// Runs of one index, runs of indices as stored, jumps and ends of rows, bottom row first. Pixels
// no code sets keep index 0; runs past a row's end are cut there, jumps past the picture stop at its
// last row and column, as in Qt's loader. The data must reach the end-of-picture code or the top row.
Status BmpConvertedRows::_decode_rle() {
    if (!_file.seek(_pixels_offset))
        return _failure(QStringLiteral("the file ends before its pixel data does"));
    _indices.assign(size_t(_width * _height), 0);
    const QString cut = QStringLiteral("the file ends before its pixel data does");
    const bool four = _depth == 4;
    qint64 x = 0;
    qint64 y = 0;
    int codes = 0;
    uchar count = 0;
    uchar value = 0;
    while (y < _height) {
        if (++codes == CODES_PER_STOP_CHECK) {
            codes = 0;
            if (cancel_requested())
                return CANCELLED;
        }
        // Codes come in pairs of bytes. A count of zero makes the second byte a command, or the
        // length of a stretch of stored indices.
        if (!_next_byte(&count) || !_next_byte(&value))
            return _failure(cut);
        uchar* line = _indices.data() + y * _width;
        if (count > 0) {
            // At x = 8 in a row of 10, a run of 5 sets two pixels. A 4-bit run alternates the
            // halves of its byte, upper first: 0x3A for three pixels gives 3, 10, 3.
            const qint64 end = std::min<qint64>(x + count, _width);
            for (qint64 i = 0; x < end; ++x, ++i)
                line[x] = four ? ((i & 1) ? value & 0x0f : value >> 4) : value;
            // x may now equal the width; further runs then set nothing until a row end or a jump
            // moves it.
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            uchar dx = 0;
            uchar dy = 0;
            if (!_next_byte(&dx) || !_next_byte(&dy))
                return _failure(cut);
            x = std::min<qint64>(x + dx, _width - 1);
            // Without this limit, line would point past the end of _indices on the next code.
            y = std::min<qint64>(y + dy, _height - 1);
        } else {
            // Indices as stored, padded to a whole number of 16-bit words.
            const qint64 bytes = four ? (value + 1) / 2 : value;
            for (qint64 i = 0; i < bytes; ++i) {
                uchar stored = 0;
                if (!_next_byte(&stored))
                    return _failure(cut);
                const uchar pair[2] = {uchar(stored >> 4), uchar(stored & 0x0f)};
                for (int half = 0; half < (four ? 2 : 1); ++half) {
                    const qint64 n = four ? 2 * i + half : i;
                    // Bytes past the row's end are still read, only not stored, or the next code
                    // would be taken from the middle of this stretch.
                    if (n < value && x < _width)
                        line[x++] = four ? pair[half] : stored;
                }
            }
            uchar pad = 0;
            if ((bytes & 1) && !_next_byte(&pad))
                return _failure(cut);
        }
    }
    _coded.clear();
    _coded.shrink_to_fit();
    return {};
}

// The reason is a clause without capital or full stop. Both arguments go into one arg() call, so a
// %1 or %2 in the path is not filled in by mistake.
QString BmpConvertedRows::_failure(const QString& reason) const {
    return QStringLiteral("Cannot read image %1: %2.").arg(_shown, reason);
}

} // namespace quenvale
