#include "delimiter_scanner.h"
#include "file_io.h"
#include "guarded.h"
#include "message_frame.h"
#include "message_read_back.h"
#include "stego_engine.h"
#include "utf8.h"

#include <cstring>

namespace {

const QString NOT_FOUND = QStringLiteral("No hidden message found in text file.");
const QByteArray FILLER = QByteArrayLiteral("The quick brown fox jumps over the lazy dog.");
constexpr char ZWJ_UTF8[] = "\xE2\x80\x8D";
constexpr char ZWNJ_UTF8[] = "\xE2\x80\x8C";

// Valid UTF-8 with CR LF and lone CR turned into LF.
QByteArray read_text(QByteArray raw) {
    // Valid text, the usual case, is kept as read rather than copied.
    QByteArray text = is_valid_utf8(raw) ? std::move(raw) : sanitize_utf8(raw);
    if (!text.contains('\r'))
        return text;
    char* out = text.data();
    const char* in = text.constData();
    const char* end = in + text.size();
    while (in < end) {
        if (*in == '\r') {
            *out++ = '\n';
            if (++in < end && *in == '\n')
                ++in;
        } else {
            *out++ = *in++;
        }
    }
    text.truncate(out - text.constData());
    return text;
}

// Unicode's White_Space property.
bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool is_blank(const QByteArray& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.constData());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t cp = 0;
        p += next_code_point(p, end, &cp);
        if (!is_white_space(cp))
            return false;
    }
    return true;
}

} // namespace

StegoResult StegoEngine::encode_text(const QString& carrier_path, const QString& message, const QString& output_path,
                                     const ProgressCallback& progress_cb) {
#ifdef Q_OS_WIN
    return _encode_text_with(carrier_path, message, output_path, progress_cb, "\r\n");
#else
    return _encode_text_with(carrier_path, message, output_path, progress_cb, "\n");
#endif
}

StegoResult StegoEngine::_encode_text_with(const QString& carrier_path, const QString& message,
                                           const QString& output_path, const ProgressCallback& progress_cb,
                                           QByteArrayView line_separator) {
    return guarded([&]() -> StegoResult {
        QByteArray raw;
        if (QString error = read_whole_file(carrier_path, &raw); !error.isEmpty())
            return {false, error};
        QByteArray frame;
        if (QString error = frame_message(message, &frame); !error.isEmpty())
            return {false, error};
        QByteArray text = read_text(std::move(raw));
        if (is_blank(text))
            text = FILLER;

        QByteArray run(frame.size() * 8 * 3, Qt::Uninitialized);
        char* out = run.data();
        for (const char byte : std::as_const(frame)) {
            for (int shift = 7; shift >= 0; --shift, out += 3)
                std::memcpy(out, (static_cast<unsigned char>(byte) >> shift) & 1u ? ZWJ_UTF8 : ZWNJ_UTF8, 3);
        }

        // The run follows the first character, unless that character is itself a hidden
        // one: then the run goes first so that the first bit read is the message's.
        const auto* begin = reinterpret_cast<const unsigned char*>(text.constData());
        char32_t first = 0;
        qsizetype head = next_code_point(begin, begin + text.size(), &first);
        if (first == ZWJ || first == ZWNJ)
            head = 0;
        if (line_separator != "\n")
            text.replace('\n', line_separator);
        const QByteArrayView all(text);
        const ReadBack read_back =
            quenvale::message_read_back(message, true, [](const QString& path) { return decode_text(path); });
        if (QString error = write_atomically(output_path, {all.first(head), run, all.sliced(head)}, read_back);
            !error.isEmpty())
            return {false, error};
        if (progress_cb)
            progress_cb(100);
        return {true, output_path};
    });
}

StegoResult StegoEngine::decode_text(const QString& steg_path, const ProgressCallback& progress_cb) {
    return guarded([&]() -> StegoResult {
        QByteArray raw;
        if (QString error = read_whole_file(steg_path, &raw); !error.isEmpty())
            return {false, error};
        // E2 80 8D and E2 80 8C always decode as the two hidden characters, whatever
        // malformed bytes stand around them, so the raw bytes can be searched directly.
        DelimiterScanner scanner;
        const char* p = raw.constData();
        const char* end = p + raw.size();
        while ((p = static_cast<const char*>(std::memchr(p, '\xE2', end - p))) != nullptr) {
            const char* const start = p;
            // The hidden characters stand in one run, so they are read in a tight loop.
            for (; end - p >= 3 && p[0] == '\xE2' && p[1] == '\x80' && (p[2] == '\x8D' || p[2] == '\x8C'); p += 3)
                scanner.push_bit(p[2] == '\x8D' ? 1 : 0);
            if (p == start)
                ++p;
        }
        QString message;
        if (!scanner.check(&message))
            return {false, NOT_FOUND};
        if (progress_cb)
            progress_cb(100);
        return {true, message};
    });
}
