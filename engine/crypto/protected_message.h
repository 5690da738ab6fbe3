// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "crypto/secret_bytes.h"
#include "status.h"

#include <QString>

namespace quenvale {

// Starts every protected block. The rest is one line of standard base64 of the header
// (version, algorithms, key cost, salt, nonce), the ciphertext and its tag, so every method
// carries a block like any message and a reader without the passphrase sees what it is.
inline const QString PROTECTED_PREFIX = QStringLiteral("Quenvale-protected:");

// The longest passphrase the programs take, in UTF-8 bytes: more than anyone types, and little
// enough to read into guarded memory in one piece.
constexpr qsizetype MAX_PASSPHRASE_BYTES = 4096;

// Every failure to open a block, whether the passphrase or the block is wrong: the two must
// look the same to anyone trying passphrases.
inline const QString WRONG_PASSPHRASE = QStringLiteral("Wrong passphrase, or the hidden message was changed.");

// The message encrypted and authenticated (XChaCha20-Poly1305) under a key that Argon2id
// derives from passphrase with a random salt and the current key cost. passphrase must not be
// empty.
Status protect_message(const QString& message, const SecretBytes& passphrase, QString* block);

// Whether text is a protected block: the prefix, then base64 of at least a header and a tag.
// Anything else, including a message that merely starts with the prefix, is a plain message.
bool is_protected_message(const QString& text);

// The message held by a protected block. Nothing is decrypted unless the tag checks out; every
// failure is WRONG_PASSPHRASE.
Status open_protected_message(const QString& block, const SecretBytes& passphrase, QString* message);

// How many bytes (UTF-8, which for a block is ASCII) the block of a message of message_bytes
// UTF-8 bytes takes.
qint64 protected_block_bytes(qint64 message_bytes);

// The most UTF-8 bytes of message whose block fits in block_room bytes; -1 when none fits.
qint64 protected_message_room(qint64 block_room);

} // namespace quenvale
