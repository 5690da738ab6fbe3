#include "file_io.h"
#include "guarded.h"
#include "message_read_back.h"
#include "stego_engine.h"
#include "utf8.h"

#include <QtEndian>

namespace {

constexpr qsizetype LENGTH_SIZE = 4;
constexpr quint64 MAX_PAYLOAD = 0xFFFFFFFFu;

} // namespace

StegoResult StegoEngine::encode_binary(const QString& carrier_path, const QString& message, const QString& output_path,
                                       const ProgressCallback& progress_cb) {
    return guarded([&]() -> StegoResult {
        QByteArray carrier;
        if (QString error = read_whole_file(carrier_path, &carrier); !error.isEmpty())
            return {false, error};
        QByteArray payload;
        if (QString error = encode_message_utf8(message, &payload); !error.isEmpty())
            return {false, error};
        if (static_cast<quint64>(payload.size()) > MAX_PAYLOAD)
            return {false, QStringLiteral("Message too large for the end-of-file trailer (%1 bytes, at most %2)")
                               .arg(payload.size())
                               .arg(MAX_PAYLOAD)};
        char length[LENGTH_SIZE];
        qToBigEndian(static_cast<quint32>(payload.size()), length);
        const ReadBack read_back =
            quenvale::message_read_back(message, false, [](const QString& path) { return decode_binary(path); });
        if (QString error = write_atomically(output_path,
                                             {carrier, MAGIC, QByteArrayView(length, LENGTH_SIZE), payload}, read_back);
            !error.isEmpty())
            return {false, error};
        if (progress_cb)
            progress_cb(100);
        return {true, output_path};
    });
}

StegoResult StegoEngine::decode_binary(const QString& steg_path, const ProgressCallback& progress_cb) {
    return guarded([&]() -> StegoResult {
        QByteArray steg;
        if (QString error = read_whole_file(steg_path, &steg); !error.isEmpty())
            return {false, error};
        const qsizetype marker = steg.lastIndexOf(MAGIC);
        if (marker < 0)
            return {false, QStringLiteral("No hidden message found in file.")};
        const qsizetype length_at = marker + MAGIC.size();
        const qsizetype present = steg.size() - length_at;
        if (present < LENGTH_SIZE)
            return {
                false,
                QStringLiteral("The hidden message's length field is cut short (%1 of 4 bytes present).").arg(present)};
        const quint32 length = qFromBigEndian<quint32>(steg.constData() + length_at);
        const qsizetype payload_at = length_at + LENGTH_SIZE;
        const qsizetype available = steg.size() - payload_at;
        const qsizetype taken = static_cast<qsizetype>(std::min<quint64>(length, static_cast<quint64>(available)));
        if (progress_cb)
            progress_cb(100);
        return {true, decode_utf8(QByteArrayView(steg).sliced(payload_at, taken))};
    });
}
