// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/replacement_file.h"

namespace quenvale {

ReplacementFile::ReplacementFile(const QString& path) : _requested(path) {}

ReplacementFile::~ReplacementFile() {
    _discard();
}

} // namespace quenvale
