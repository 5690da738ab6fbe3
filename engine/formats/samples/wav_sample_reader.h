// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/samples/sample_rows.h"
#include "formats/wav/wav_file.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace quenvale {

// Reads the samples of an 8-bit or 16-bit PCM WAV file in runs of RUN_SAMPLES, the last run
// holding what is left; channels interleaved as stored. 8-bit samples are unsigned already;
// 16-bit ones are offset by 32768.
class WavSampleReader final : public SampleReader {
public:
    static constexpr qint64 RUN_SAMPLES = 65536;

    static Status open(const QString& path, std::unique_ptr<SampleReader>* reader);

    Status read_row(quint16* elements) override;

    const WavHeader& header() const { return _header; }
    QString path() const { return _file.fileName(); }

private:
    explicit WavSampleReader(const QString& path);
    Status _start();

    QFile _file;
    WavHeader _header;
    qint64 _next_row = 0;
    std::vector<uchar> _bytes;
};

} // namespace quenvale
