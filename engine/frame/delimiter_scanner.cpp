// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/delimiter_scanner.h"

#include "frame/utf8.h"
#include "stego_engine.h"

#include <algorithm>

namespace quenvale {

namespace {

// Every byte of the marker is ASCII, and the replacing decoder never folds an ASCII
// byte into a malformed sequence, so a byte search finds exactly what a text search would.
const QByteArray DELIMITER_BYTES = StegoEngine::DELIMITER.toLatin1();

} // namespace

// The room is taken up front but its pages only when written, so a walk that stops early costs little.
DelimiterScanner::DelimiterScanner(qsizetype expected_bits) : _bytes(expected_bits / 8, Qt::Uninitialized) {}

void DelimiterScanner::grow() {
    _bytes.resize(std::max<qsizetype>(64, 2 * _bytes.size()));
}

bool DelimiterScanner::check(QString* message) {
    const qsizetype from = std::max<qsizetype>(0, _searched - (DELIMITER_BYTES.size() - 1));
    const QByteArrayView collected(_bytes.constData(), _size);
    const qsizetype found = collected.indexOf(DELIMITER_BYTES, from);
    _searched = _size;
    if (found < 0)
        return false;
    *message = decode_utf8(collected.first(found));
    return true;
}

} // namespace quenvale
