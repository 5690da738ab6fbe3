// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

namespace quenvale {

// A PNG file as libspng reads it, with the chunks that play no part in the pixels left out:
// every ancillary chunk (text, colour profile, metadata) but tRNS, which the reader asks for.
// Only the pixels matter here, and Qt's whole-picture reader lets such chunks go too, so a
// picture with many large or deeply compressed ones reads the same on both paths, in no more
// memory. Skipped chunks are passed over by seeking, unread and unchecked.
class PngPixelStream final {
public:
    explicit PngPixelStream(QIODevice* file) : _file(file) {}

    // Fills length bytes at dest, as libspng's read callback: 0 on success, otherwise its
    // end-of-file or input/output error code.
    int read(char* dest, qint64 length);

private:
    int _next_chunk();

    QIODevice* _file;
    qint64 _signature_left = 8;
    QByteArray _header;       // a kept chunk's length and type, still to be handed on
    qsizetype _header_at = 0; // bytes of _header handed on
    qint64 _left = 0;         // bytes of the kept chunk's data and checksum still to be handed on
};

} // namespace quenvale
