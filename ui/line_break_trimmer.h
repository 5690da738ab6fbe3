// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QValidator>

namespace quenvale {

// Takes line breaks off both ends of a path field's text. A path copied from a terminal or a
// file manager often ends in one; it stays invisible in the field and names no file. Spaces are
// legal in file names and stay.
class LineBreakTrimmer final : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};

} // namespace quenvale
