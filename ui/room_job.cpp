// SPDX-License-Identifier: GPL-3.0-or-later
#include "room_job.h"

#include "guarded.h"
#include "passphrase/hidden_method.h"

RoomJob::RoomJob(const QString& carrier, const QString& output, quint64 generation, QObject* parent)
    : QThread(parent), _carrier(carrier), _output(output), _generation(generation) {}

void RoomJob::request_stop() {
    _cancel.store(true, std::memory_order_relaxed);
}

void RoomJob::run() {
    const quenvale::CancelScope scope(&_cancel);
    StegoEngine::MessageRoom room;
    qint64 quiet_bits = 0;
    // An exception must not leave the thread: the guard turns it into a carrier without room.
    const StegoResult result = quenvale::guarded([&]() -> StegoResult {
        const quenvale::Status status = quenvale::hidden_room(_carrier, &room, &quiet_bits, _output);
        return {status.ok(), status.error()};
    });
    emit counted(_generation, result.ok ? room.most_bytes : -1, quiet_bits);
}
