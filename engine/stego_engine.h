// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cancellation.h"
#include "rgb_pixels.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The outcome of every engine operation. On success `text` is the path actually
// written (hiding) or the message (extraction); on failure, a reason for the user.
struct StegoResult {
    bool ok = false;
    QString text;
};

class QImage;

// Takes a percentage from 0 to 100; called on the thread that runs the operation.
using ProgressCallback = std::function<void(int)>;

// Stateless hiding and extraction. Every operation returns a StegoResult and lets
// no exception escape.
class StegoEngine final {
public:
    StegoEngine() = delete;

    static inline const QString DELIMITER = QStringLiteral("<<STEG_END>>");
    // capacity_info's answer for a carrier it cannot size.
    static inline const QString UNKNOWN_CAPACITY = QStringLiteral("Unknown");

    static inline const QSet<QString> IMAGE_EXTS = {
        QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
        QStringLiteral(".png"), QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".webp"),
    };
    static inline const QSet<QString> AUDIO_EXTS = {QStringLiteral(".wav")};
    static inline const QSet<QString> TEXT_EXTS = {
        QStringLiteral(".bat"),  QStringLiteral(".cfg"), QStringLiteral(".css"), QStringLiteral(".csv"),
        QStringLiteral(".html"), QStringLiteral(".ini"), QStringLiteral(".js"),  QStringLiteral(".json"),
        QStringLiteral(".log"),  QStringLiteral(".md"),  QStringLiteral(".py"),  QStringLiteral(".sh"),
        QStringLiteral(".ts"),   QStringLiteral(".txt"), QStringLiteral(".xml"),
    };

    static constexpr char32_t ZWJ = U'\u200D';  // bit 1
    static constexpr char32_t ZWNJ = U'\u200C'; // bit 0

    // Marker in front of the length field of an end-of-file trailer.
    static inline const QByteArray MAGIC = QByteArray::fromHex("deadbeefcafe");

    // Message frame: UTF-8 bytes, most significant bit first.
    static std::vector<std::uint8_t> _text_to_bits(const QString& text);
    static QString _bits_to_text(const std::vector<std::uint8_t>& bits);

    static QString detect_method(const QString& path);
    // A job given a cancel flag stops soon after the flag is set: at the next row, buffer or
    // write. It then returns quenvale::CANCELLED and leaves no output and no temporary file.
    static StegoResult encode(const QString& carrier, const QString& message, const QString& output,
                              const ProgressCallback& progress_cb = {}, const quenvale::CancelFlag* cancel = nullptr);
    static StegoResult decode(const QString& steg_file, const ProgressCallback& progress_cb = {},
                              const quenvale::CancelFlag* cancel = nullptr);
    static QString capacity_info(const QString& carrier);

    // How much message a carrier takes, for a caller that reads the message itself and wants
    // to stop once it is too long (the companion): the longest message in UTF-8 bytes that
    // encode accepts, from the headers the methods read, and encode's own refusal of a longer
    // message of message_bytes bytes, which the caller can give having only counted them; with
    // at_least, the message holds more than were counted. The text method has no limit and no
    // refusal, the end-of-file method the limit of its length field.
    struct MessageRoom {
        qint64 most_bytes = 0;
        std::function<QString(qint64 message_bytes, bool at_least)> too_large;
    };
    // Fails as encode would, with its text, when the carrier cannot be opened as its method
    // opens it; a picture whose size no header tells gets no limit, and encode decides.
    static StegoResult message_room(const QString& carrier, MessageRoom* room);

    static StegoResult encode_text(const QString& carrier_path, const QString& message, const QString& output_path,
                                   const ProgressCallback& progress_cb = {});
    static StegoResult decode_text(const QString& steg_path, const ProgressCallback& progress_cb = {});

    static StegoResult encode_binary(const QString& carrier_path, const QString& message, const QString& output_path,
                                     const ProgressCallback& progress_cb = {});
    static StegoResult decode_binary(const QString& steg_path, const ProgressCallback& progress_cb = {});

    static StegoResult encode_image(const QString& carrier_path, const QString& message, const QString& output_path,
                                    const ProgressCallback& progress_cb = {});
    static StegoResult decode_image(const QString& steg_path, const ProgressCallback& progress_cb = {});
    // The pixel list of an image in the RGB32 or ARGB32 form load_rgb_image gives, seen in place;
    // an alpha byte takes no part.
    static quenvale::RgbPixels _get_pixels(QImage& rgb_image);

    static StegoResult encode_audio(const QString& carrier_path, const QString& message, const QString& output_path,
                                    const ProgressCallback& progress_cb = {});
    static StegoResult decode_audio(const QString& steg_path, const ProgressCallback& progress_cb = {});

    // The text method with an explicit line separator, so both platforms' forms can be exercised.
    static StegoResult _encode_text_with(const QString& carrier_path, const QString& message,
                                         const QString& output_path, const ProgressCallback& progress_cb,
                                         QByteArrayView line_separator);
};
