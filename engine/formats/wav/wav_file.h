// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace quenvale {

// What a PCM WAV file's header says about its samples.
struct WavHeader {
    int channels = 0;
    int sample_width = 0; // bytes per sample: bits per sample rounded up
    quint32 frame_rate = 0;
    qint64 frame_count = 0; // whole frames in the data chunk
    qint64 data_offset = 0; // where the first frame starts in the file

    qint64 frame_size() const { return qint64(channels) * sample_width; }
    qint64 sample_count() const { return frame_count * channels; }
    qint64 sample_bytes() const { return frame_count * frame_size(); }
};

// Parses the RIFF WAVE structure on device up to the start of the sample data, seeking
// past other chunks. Every chunk size is checked against the device's size before use;
// "fmt " must come before "data"; only PCM (plain or extensible) is accepted.
Status read_wav_header(QIODevice* device, WavHeader* header);

// The header of the WAV file at path, read without touching the sample data.
Status read_wav_header(const QString& path, WavHeader* header);

// A whole WAV file in memory: its header and all of its bytes, samples included.
struct WavFile {
    WavHeader header;
    QByteArray bytes;

    // The samples of all whole frames, in place inside bytes.
    char* samples() { return bytes.data() + header.data_offset; }
};

Status read_wav_file(const QString& path, WavFile* wav);

// The canonical 44-byte header of a PCM file in format with data_size bytes of samples;
// fails when the sizes do not fit its fields.
Status canonical_wav_header(const WavHeader& format, qint64 data_size, QByteArray* bytes);

} // namespace quenvale
