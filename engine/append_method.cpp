#include "file_io.h"
#include "guarded.h"
#include "message_read_back.h"
#include "stego_engine.h"
#include "utf8.h"

#include <QtEndian>

using quenvale::Status;

namespace {

constexpr qsizetype LENGTH_SIZE = 4;
constexpr quint64 MAX_PAYLOAD = 0xFFFFFFFFu;

} // namespace

StegoResult StegoEngine::encode_binary(const QString& carrier_path, const QString& message, const QString& output_path,
                                       const ProgressCallback& progress_cb) {
    return quenvale::guarded([&]() -> StegoResult {
        QByteArray carrier;
        if (Status status = quenvale::read_whole_file(carrier_path, &carrier); !status.ok())
            return {false, status.error()};
        QByteArray payload;
        if (Status status = quenvale::encode_message_utf8(message, &payload); !status.ok())
            return {false, status.error()};
        if (static_cast<quint64>(payload.size()) > MAX_PAYLOAD)
            return {false, QStringLiteral("Message too large for the end-of-file trailer (%1 bytes, at most %2)")
                               .arg(payload.size())
                               .arg(MAX_PAYLOAD)};
        char length[LENGTH_SIZE];
        qToBigEndian(static_cast<quint32>(payload.size()), length);
        const quenvale::ReadBack read_back =
            quenvale::message_read_back(message, false, [](const QString& path) { return decode_binary(path); });
        if (Status status = quenvale::write_atomically(
                output_path, {carrier, MAGIC, QByteArrayView(length, LENGTH_SIZE), payload}, read_back);
            !status.ok())
            return {false, status.error()};
        if (progress_cb)
            progress_cb(100);
        return {true, output_path};
    });
}

StegoResult StegoEngine::decode_binary(const QString& steg_path, const ProgressCallback& progress_cb) {
    return quenvale::guarded([&]() -> StegoResult {
        QByteArray steg;
        if (Status status = quenvale::read_whole_file(steg_path, &steg); !status.ok())
            return {false, status.error()};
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
        return {true, quenvale::decode_utf8(QByteArrayView(steg).sliced(payload_at, taken))};
    });
}
