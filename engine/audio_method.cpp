#include "stego_engine.h"

StegoResult StegoEngine::encode_audio(const QString&, const QString&, const QString&, const ProgressCallback&) {
    return {false, QStringLiteral("Audio hiding is not available in this build.")};
}

StegoResult StegoEngine::decode_audio(const QString&, const ProgressCallback&) {
    return {false, QStringLiteral("Audio extraction is not available in this build.")};
}
