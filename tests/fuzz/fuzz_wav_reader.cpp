// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/wav/wav_file.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

// The RIFF WAVE parser on arbitrary bytes: an accepted header describes samples that lie
// wholly inside the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    quenvale::WavHeader header;
    const QString error = quenvale::read_wav_header(&buffer, &header).error();
    if (error.isEmpty() &&
        (header.channels < 1 || header.sample_width < 1 || header.frame_count < 0 || header.data_offset < 12 ||
         header.data_offset + header.sample_bytes() > static_cast<qint64>(size)))
        std::abort();
    return 0;
}
