// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/delimiter_scanner.h"

#include "frame/utf8.h"
#include "stego_engine.h"

#include <algorithm>
#include <cstring>

namespace quenvale {

namespace {

// Every byte of the marker is ASCII, and the replacing decoder never folds an ASCII
// byte into a malformed sequence, so a byte search finds exactly what a text search would.
const QByteArray DELIMITER_BYTES = StegoEngine::DELIMITER.toLatin1();

// The bytes a marker can reach back into from the bytes after them.
const qsizetype OVERLAP = DELIMITER_BYTES.size() - 1;

// The least room taken at once.
constexpr qsizetype FIRST_ROOM = 64;

} // namespace

DelimiterScanner::DelimiterScanner(qsizetype held_bytes) : _held(std::max(held_bytes, 4 * OVERLAP)) {}

DelimiterScanner DelimiterScanner::collector(qint64 bytes) {
    // Room for the walk's last piece past the bytes wanted, so it never has to grow again.
    DelimiterScanner scanner(qsizetype(bytes) + 1024);
    scanner._bytes.resize(scanner._held);
    return scanner;
}

// Searches the bytes not searched yet, reaching back far enough for a marker that straddles them.
void DelimiterScanner::_search() {
    if (_found >= 0 || _searched == size())
        return;
    const qsizetype from = qsizetype(std::max<qint64>(_base, _searched - OVERLAP) - _base);
    const qsizetype at = QByteArrayView(_bytes.constData(), _size).indexOf(DELIMITER_BYTES, from);
    _searched = size();
    if (at >= 0)
        _found = _base + at;
}

void DelimiterScanner::push_repeated(qint64 count, int width, unsigned value) {
    const auto same = [value] { return value; };
    // Enough units first for the bytes held to end in two periods of the run past a marker's reach.
    const qint64 lead = 8 * (OVERLAP + 2 * width + 8) / width + 8;
    if (_base == 0 || count < 2 * lead + 8) {
        push_units(count, width, same);
        return;
    }
    push_units(lead, width, same);
    _search();
    if (_found >= 0) {
        push_units(count - lead, width, same);
        return;
    }
    // Passed over in whole periods, after which the bytes held end as the stream does.
    const qint64 periods = (count - 2 * lead) / 8;
    _base += periods * width;
    _searched += periods * width;
    push_units(count - lead - periods * 8, width, same);
}

void DelimiterScanner::_make_room(qsizetype adding) {
    // Room is taken as it is needed, its pages only when written, so a walk that stops early costs little.
    if (_base == 0 && _size + adding <= _held) {
        _bytes.resize(std::min(_held, std::max({FIRST_ROOM, 2 * _bytes.size(), _size + adding})));
        return;
    }
    _search();
    if (_found >= 0) {
        // Nothing after the first marker matters: the bytes from it on are written over.
        const qint64 keep = std::max<qint64>(0, _found + DELIMITER_BYTES.size() - _base);
        _size = qsizetype(std::min<qint64>(_size, keep));
    } else {
        // The first bytes are let go; only those a marker could straddle stay.
        const qsizetype keep = std::min(_size, OVERLAP);
        std::memmove(_bytes.data(), _bytes.constData() + _size - keep, size_t(keep));
        _base += _size - keep;
        _size = keep;
    }
    if (_size + adding > _bytes.size())
        _bytes.resize(std::max(_bytes.size(), _size + adding));
}

bool DelimiterScanner::check(QString* message) {
    _search();
    if (_found < 0)
        return false;
    if (message_held())
        *message = decode_utf8(QByteArrayView(_bytes.constData(), qsizetype(_found)));
    return true;
}

bool DelimiterScanner::collected(qint64 bytes, QString* message) const {
    if (_base != 0 || _size < bytes)
        return false;
    *message = decode_utf8(QByteArrayView(_bytes.constData(), qsizetype(bytes)));
    return true;
}

} // namespace quenvale
