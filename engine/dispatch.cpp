#include "method.h"
#include "stego_engine.h"

using quenvale::Method;
using quenvale::method_of;

QString StegoEngine::detect_method(const QString& path) {
    return quenvale::method_id(method_of(path));
}

StegoResult StegoEngine::encode(const QString& carrier, const QString& message, const QString& output,
                                const ProgressCallback& progress_cb) {
    switch (method_of(carrier)) {
    case Method::image:
        return encode_image(carrier, message, output, progress_cb);
    case Method::audio:
        return encode_audio(carrier, message, output, progress_cb);
    case Method::text:
        return encode_text(carrier, message, output, progress_cb);
    case Method::binary:
        break;
    }
    return encode_binary(carrier, message, output, progress_cb);
}

StegoResult StegoEngine::decode(const QString& steg_file, const ProgressCallback& progress_cb) {
    switch (method_of(steg_file)) {
    case Method::image:
        return decode_image(steg_file, progress_cb);
    case Method::audio:
        return decode_audio(steg_file, progress_cb);
    case Method::text:
        return decode_text(steg_file, progress_cb);
    case Method::binary:
        break;
    }
    return decode_binary(steg_file, progress_cb);
}
