// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// What a passphrase costs: protecting and opening a 1 KB message at the key cost new blocks are
// made with, beside the floor of that work, libsodium's Argon2id alone at the same cost. Time and
// peak memory, median of five runs.
int run_passphrase_bench(const QString& program);

// The child side of those figures: true when args name one of its commands.
bool is_passphrase_command(const QStringList& args);
int run_passphrase_command(const QStringList& args);
