// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker.h"

#include "guarded.h"
#include "stego_engine.h"

Worker::Worker(const QString& mode, const QHash<QString, QString>& args, QObject* parent)
    : Worker(mode == u"encode" ? JobKind::encode : JobKind::decode, args.value(QStringLiteral("carrier")),
             args.value(QStringLiteral("message")), args.value(QStringLiteral("output")),
             args.value(QStringLiteral("steg_file")), parent) {}

Worker::Worker(JobKind kind, const QString& carrier, const QString& message, const QString& output,
               const QString& steg_file, QObject* parent)
    : QThread(parent), kind(kind), mode(kind == JobKind::encode ? QStringLiteral("encode") : QStringLiteral("decode")),
      carrier(carrier), message(message), output(output), steg_file(steg_file) {}

Worker* Worker::encode_job(const QString& carrier, const QString& message, const QString& output, QObject* parent) {
    return new Worker(JobKind::encode, carrier, message, output, {}, parent);
}

Worker* Worker::decode_job(const QString& steg_file, QObject* parent) {
    return new Worker(JobKind::decode, {}, {}, {}, steg_file, parent);
}

void Worker::request_stop() {
    _cancel.store(true, std::memory_order_relaxed);
}

void Worker::run() {
    const ProgressCallback report = [this](int percent) { emit progress(percent); };
    // The engine turns its own failures into a result; the guard also catches one on this side of it.
    const StegoResult result = quenvale::guarded([&] {
        return kind == JobKind::encode ? StegoEngine::encode(carrier, message, output, report, &_cancel)
                                       : StegoEngine::decode(steg_file, report, &_cancel);
    });
    emit finished(result.ok, result.text);
}
