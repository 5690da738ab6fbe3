// SPDX-License-Identifier: GPL-3.0-or-later
#include "methods/method.h"
#include "stego_engine.h"

using quenvale::Method;
using quenvale::method_of;

QString StegoEngine::detect_method(const QString& path) {
    return quenvale::method_id(method_of(path));
}

namespace {

// A job stopped half-way may have failed on whatever the stop interrupted; the stop is the reason.
StegoResult unless_cancelled(StegoResult result) {
    if (!result.ok && quenvale::cancel_requested())
        result.text = quenvale::CANCELLED;
    return result;
}

StegoResult encode_by_method(const QString& carrier, const QString& message, const QString& output,
                             const ProgressCallback& progress_cb) {
    switch (method_of(carrier)) {
    case Method::image:
        return StegoEngine::encode_image(carrier, message, output, progress_cb);
    case Method::audio:
        return StegoEngine::encode_audio(carrier, message, output, progress_cb);
    case Method::text:
        return StegoEngine::encode_text(carrier, message, output, progress_cb);
    case Method::binary:
        break;
    }
    return StegoEngine::encode_binary(carrier, message, output, progress_cb);
}

StegoResult decode_by_method(const QString& steg_file, const ProgressCallback& progress_cb) {
    switch (method_of(steg_file)) {
    case Method::image:
        return StegoEngine::decode_image(steg_file, progress_cb);
    case Method::audio:
        return StegoEngine::decode_audio(steg_file, progress_cb);
    case Method::text:
        return StegoEngine::decode_text(steg_file, progress_cb);
    case Method::binary:
        break;
    }
    return StegoEngine::decode_binary(steg_file, progress_cb);
}

} // namespace

StegoResult StegoEngine::encode(const QString& carrier, const QString& message, const QString& output,
                                const ProgressCallback& progress_cb, const quenvale::CancelFlag* cancel) {
    const quenvale::CancelScope scope(cancel);
    return unless_cancelled(encode_by_method(carrier, message, output, progress_cb));
}

StegoResult StegoEngine::decode(const QString& steg_file, const ProgressCallback& progress_cb,
                                const quenvale::CancelFlag* cancel) {
    const quenvale::CancelScope scope(cancel);
    return unless_cancelled(decode_by_method(steg_file, progress_cb));
}
