// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/samples/wav_sample_writer.h"

#include "files/file_io.h"

#include <QIODevice>
#include <QtEndian>

namespace quenvale {

WavSampleWriter::WavSampleWriter(const QString& carrier, const WavHeader& format, const SampleLayout& layout,
                                 QIODevice* device)
    : _carrier(carrier), _format(format), _layout(layout), _device(device) {}

Status WavSampleWriter::open(const QString& carrier, const WavHeader& format, const SampleLayout& layout,
                             QIODevice* device, std::unique_ptr<SampleWriter>* writer) {
    std::unique_ptr<WavSampleWriter> wav(new WavSampleWriter(carrier, format, layout, device));
    if (Status status = open_regular_file(carrier, &wav->_carrier); !status.ok())
        return status;
    if (Status status = copy_file_part(wav->_carrier, 0, format.data_offset, device); !status.ok())
        return status;
    if (layout.rows == 0) {
        if (Status status = wav->_copy_rest(); !status.ok())
            return status;
    }
    *writer = std::move(wav);
    return {};
}

Status WavSampleWriter::_copy_rest() {
    return copy_file_part(_carrier, _format.data_offset + _format.sample_bytes(), TO_THE_END, _device);
}

Status WavSampleWriter::write_row(const quint16* elements) {
    const qint64 count = _layout.elements_in_row(_rows_written++);
    const int width = _format.sample_width;
    _bytes.resize(count * width);
    auto* p = reinterpret_cast<uchar*>(_bytes.data());
    if (width == 1) {
        for (qint64 i = 0; i < count; ++i)
            p[i] = uchar(elements[i]);
    } else {
        for (qint64 i = 0; i < count; ++i)
            qToLittleEndian<quint16>(quint16(elements[i] ^ 0x8000u), p + 2 * i);
    }
    if (_device->write(_bytes) != _bytes.size())
        return _device->errorString();
    return _rows_written == _layout.rows ? _copy_rest() : Status();
}

} // namespace quenvale
