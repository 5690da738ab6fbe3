// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/samples/wav_sample_reader.h"

#include "files/file_io.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>

namespace quenvale {

WavSampleReader::WavSampleReader(const QString& path) : _file(path) {
    _own_format = "wav";
}

Status WavSampleReader::open(const QString& path, std::unique_ptr<SampleReader>* reader) {
    std::unique_ptr<WavSampleReader> wav(new WavSampleReader(path));
    if (Status status = wav->_start(); !status.ok())
        return status;
    *reader = std::move(wav);
    return {};
}

Status WavSampleReader::_start() {
    if (Status status = open_regular_file(_file.fileName(), &_file); !status.ok())
        return status;
    if (Status status = read_wav_header(&_file, &_header); !status.ok())
        return status;
    if (_header.sample_width != 1 && _header.sample_width != 2)
        return QStringLiteral("Unsupported WAV sample width (only 8/16-bit supported)");
    if (!_file.seek(_header.data_offset))
        return _file.errorString();
    const qint64 samples = _header.sample_count();
    _layout.picture = false;
    _layout.channels = 1;
    _layout.sound_channels = _header.channels;
    _layout.depth = 8 * _header.sample_width;
    _layout.max_value = _header.sample_width == 1 ? 255 : 65535;
    _layout.row_elements = std::min(samples, RUN_SAMPLES);
    _layout.rows = samples == 0 ? 0 : (samples + RUN_SAMPLES - 1) / RUN_SAMPLES;
    _layout.last_row_elements = samples == 0 ? 0 : samples % _layout.row_elements;
    _bytes.resize(size_t(_layout.row_elements * _header.sample_width));
    return {};
}

Status WavSampleReader::read_row(quint16* elements) {
    const qint64 count = _layout.elements_in_row(_next_row++);
    const qint64 length = count * _header.sample_width;
    if (_file.read(reinterpret_cast<char*>(_bytes.data()), length) != length)
        return QStringLiteral("Cannot read ") + QDir::toNativeSeparators(_file.fileName()) + QStringLiteral(": ") +
               (_file.error() == QFileDevice::NoError ? QStringLiteral("the file ended early") : _file.errorString());
    const uchar* p = _bytes.data();
    if (_header.sample_width == 1) {
        for (qint64 i = 0; i < count; ++i)
            elements[i] = p[i];
    } else {
        // Offset binary keeps the order and the parity of two's complement: flip the sign bit.
        for (qint64 i = 0; i < count; ++i)
            elements[i] = quint16(qFromLittleEndian<quint16>(p + 2 * i) ^ 0x8000u);
    }
    return {};
}

} // namespace quenvale
