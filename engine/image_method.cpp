#include "stego_engine.h"

StegoResult StegoEngine::encode_image(const QString&, const QString&, const QString&, const ProgressCallback&) {
    return {false, QStringLiteral("Image hiding is not available in this build.")};
}

StegoResult StegoEngine::decode_image(const QString&, const ProgressCallback&) {
    return {false, QStringLiteral("Image extraction is not available in this build.")};
}
