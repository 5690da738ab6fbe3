#include "file_extension.h"
#include "stego_engine.h"

QString StegoEngine::detect_method(const QString& path) {
    const QString ext = file_extension(path).toLower();
    if (IMAGE_EXTS.contains(ext))
        return QStringLiteral("image");
    if (AUDIO_EXTS.contains(ext))
        return QStringLiteral("audio");
    if (TEXT_EXTS.contains(ext))
        return QStringLiteral("text");
    return QStringLiteral("binary");
}

namespace {

// A job stopped half-way may have failed on whatever the stop interrupted; the stop is the reason.
StegoResult unless_cancelled(StegoResult result) {
    if (!result.ok && quenvale::cancel_requested())
        result.text = quenvale::CANCELLED;
    return result;
}

} // namespace

StegoResult StegoEngine::encode(const QString& carrier, const QString& message, const QString& output,
                                const ProgressCallback& progress_cb, const quenvale::CancelFlag* cancel) {
    const quenvale::CancelScope scope(cancel);
    const QString method = detect_method(carrier);
    if (method == u"image")
        return unless_cancelled(encode_image(carrier, message, output, progress_cb));
    if (method == u"audio")
        return unless_cancelled(encode_audio(carrier, message, output, progress_cb));
    if (method == u"text")
        return unless_cancelled(encode_text(carrier, message, output, progress_cb));
    return unless_cancelled(encode_binary(carrier, message, output, progress_cb));
}

StegoResult StegoEngine::decode(const QString& steg_file, const ProgressCallback& progress_cb,
                                const quenvale::CancelFlag* cancel) {
    const quenvale::CancelScope scope(cancel);
    const QString method = detect_method(steg_file);
    if (method == u"image")
        return unless_cancelled(decode_image(steg_file, progress_cb));
    if (method == u"audio")
        return unless_cancelled(decode_audio(steg_file, progress_cb));
    if (method == u"text")
        return unless_cancelled(decode_text(steg_file, progress_cb));
    return unless_cancelled(decode_binary(steg_file, progress_cb));
}
