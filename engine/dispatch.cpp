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

StegoResult StegoEngine::encode(const QString& carrier, const QString& message, const QString& output,
                                const ProgressCallback& progress_cb) {
    const QString method = detect_method(carrier);
    if (method == u"image")
        return encode_image(carrier, message, output, progress_cb);
    if (method == u"audio")
        return encode_audio(carrier, message, output, progress_cb);
    if (method == u"text")
        return encode_text(carrier, message, output, progress_cb);
    return encode_binary(carrier, message, output, progress_cb);
}

StegoResult StegoEngine::decode(const QString& steg_file, const ProgressCallback& progress_cb) {
    const QString method = detect_method(steg_file);
    if (method == u"image")
        return decode_image(steg_file, progress_cb);
    if (method == u"audio")
        return decode_audio(steg_file, progress_cb);
    if (method == u"text")
        return decode_text(steg_file, progress_cb);
    return decode_binary(steg_file, progress_cb);
}
