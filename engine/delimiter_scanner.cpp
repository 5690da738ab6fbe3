#include "delimiter_scanner.h"

#include "stego_engine.h"
#include "utf8.h"

namespace {

// Every byte of the marker is ASCII, and the replacing decoder never folds an ASCII
// byte into a malformed sequence, so a byte search finds exactly what a text search would.
const QByteArray DELIMITER_BYTES = StegoEngine::DELIMITER.toLatin1();

} // namespace

DelimiterScanner::DelimiterScanner(qsizetype expected_bits) {
    _bytes.reserve(expected_bits / 8);
}

bool DelimiterScanner::check(QString* message) {
    const qsizetype from = std::max<qsizetype>(0, _searched - (DELIMITER_BYTES.size() - 1));
    const qsizetype found = _bytes.indexOf(DELIMITER_BYTES, from);
    _searched = _bytes.size();
    if (found < 0)
        return false;
    *message = decode_utf8(QByteArrayView(_bytes).first(found));
    return true;
}
