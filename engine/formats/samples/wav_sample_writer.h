// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/samples/sample_rows.h"
#include "formats/wav/wav_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class QIODevice;

namespace quenvale {

// Writes a WAV carrier again with its samples replaced a run at a time as they come: every other
// byte (the header, the fmt chunk, LIST, bext, cue and any other chunk, a part frame at the end of
// the data) is copied from the carrier as it lies, so the file differs only in the samples.
class WavSampleWriter final : public SampleWriter {
public:
    // Copies what comes before the samples at once, and for a recording without samples what
    // comes after them too, so that it is complete.
    static Status open(const QString& carrier, const WavHeader& format, const SampleLayout& layout, QIODevice* device,
                       std::unique_ptr<SampleWriter>* writer);

    // After the last run, copies what follows the samples.
    Status write_row(const quint16* elements) override;

private:
    WavSampleWriter(const QString& carrier, const WavHeader& format, const SampleLayout& layout, QIODevice* device);
    Status _copy_rest();

    QFile _carrier;
    WavHeader _format;
    SampleLayout _layout;
    QIODevice* _device;
    qint64 _rows_written = 0;
    QByteArray _bytes;
};

} // namespace quenvale
