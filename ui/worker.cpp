#include "worker.h"

#include "stego_engine.h"

#include <exception>

Worker::Worker(const QString& mode, const QHash<QString, QString>& args, QObject* parent)
    : QThread(parent), mode(mode), carrier(args.value(QStringLiteral("carrier"))),
      message(args.value(QStringLiteral("message"))), output(args.value(QStringLiteral("output"))),
      steg_file(args.value(QStringLiteral("steg_file"))) {}

void Worker::run() {
    const ProgressCallback report = [this](int percent) { emit progress(percent); };
    StegoResult result;
    try {
        result = mode == u"encode" ? StegoEngine::encode(carrier, message, output, report)
                                   : StegoEngine::decode(steg_file, report);
    } catch (const std::exception& e) {
        result = {false, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        result = {false, QStringLiteral("Unexpected internal failure.")};
    }
    emit finished(result.ok, result.text);
}
