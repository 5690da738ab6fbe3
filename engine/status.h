// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringBuilder>

#include <utility>

namespace quenvale {

// The outcome of an inner step that can fail: no error on success, otherwise the reason
// meant for the user, written once where the failure is found.
class [[nodiscard]] Status final {
public:
    Status() = default;
    Status(QString error) : _error(std::move(error)) {} // NOLINT: a reason converts to a failure
    // A reason still being joined from parts, as QT_USE_QSTRINGBUILDER leaves every "a + b".
    template <typename A, typename B> Status(const QStringBuilder<A, B>& error) : _error(error) {} // NOLINT: as above

    bool ok() const { return _error.isEmpty(); }
    const QString& error() const { return _error; }

private:
    QString _error;
};

} // namespace quenvale
