// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace quenvale {

// The general help, shown by --help and by help without a command.
QByteArray usage_text();

// The help of one command, or nothing when there is no such command.
std::optional<QByteArray> usage_text(QByteArrayView command);

} // namespace quenvale
