#include "delimiter_scanner.h"
#include "file_extension.h"
#include "guarded.h"
#include "message_frame.h"
#include "message_read_back.h"
#include "message_walk.h"
#include "renamed_output.h"
#include "stego_engine.h"
#include "wav_file.h"

StegoResult StegoEngine::encode_audio(const QString& carrier_path, const QString& message, const QString& output_path,
                                      const ProgressCallback& progress_cb) {
    return guarded([&]() -> StegoResult {
        WavFile wav;
        if (QString error = read_wav_file(carrier_path, &wav); !error.isEmpty())
            return {false, error};
        const int width = wav.header.sample_width;
        if (width != 1 && width != 2)
            return {false, QStringLiteral("Unsupported WAV sample width (only 8/16-bit supported)")};
        QByteArray frame;
        if (QString error = frame_message(message, &frame); !error.isEmpty())
            return {false, error};

        const qint64 needed = qint64(frame.size()) * 8;
        const qint64 available = wav.header.sample_count();
        if (needed > available)
            return {false, QStringLiteral("Message too large for audio (%1 bits needed, %2 available)")
                               .arg(needed)
                               .arg(available)};
        QString written = output_path;
        if (file_extension(output_path).toLower() != u".wav")
            written = replace_extension(output_path, QStringLiteral(".wav"));
        if (const quenvale::Status refused = quenvale::refuse_renamed_over_existing(output_path, written);
            !refused.ok())
            return {false, refused.error()};

        // Bit 0 of a 16-bit little-endian sample lives in its first byte.
        char* sample = wav.samples();
        for (qint64 k = 0; k < needed; ++k, sample += width) {
            if (k % 65536 == 0 && quenvale::cancel_requested())
                return {false, quenvale::CANCELLED};
            *sample = static_cast<char>((*sample & ~1) | frame_bit(frame, k));
            if (progress_cb && k % 5000 == 0)
                progress_cb(static_cast<int>(90 * k / needed));
        }

        const QByteArrayView samples(wav.samples(), wav.header.sample_bytes());
        const ReadBack read_back =
            quenvale::message_read_back(message, true, [](const QString& path) { return decode_audio(path); });
        if (QString error = write_wav_file(written, wav.header, samples, read_back); !error.isEmpty())
            return {false, error};
        if (progress_cb)
            progress_cb(100);
        return {true, written};
    });
}

StegoResult StegoEngine::decode_audio(const QString& steg_path, const ProgressCallback& progress_cb) {
    return guarded([&]() -> StegoResult {
        WavFile wav;
        if (QString error = read_wav_file(steg_path, &wav); !error.isEmpty())
            return {false, error};
        const int width = wav.header.sample_width;
        if (width != 1 && width != 2)
            return {false, QStringLiteral("Unsupported WAV sample width")};

        const qint64 count = wav.header.sample_count();
        DelimiterScanner scanner(count);
        const char* sample = wav.samples();
        const auto push_samples = [&](qint64 first, qint64 last) {
            scanner.push_units(last - first + 1, 1, [&] {
                const unsigned bit = static_cast<unsigned char>(*sample) & 1u;
                sample += width;
                return bit;
            });
        };
        QString found;
        if (!find_hidden_message(count, scanner, progress_cb, push_samples, &found))
            return {false, QStringLiteral("No hidden message found in audio.")};
        if (progress_cb)
            progress_cb(100);
        return {true, found};
    });
}
