// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/path_kind.h"

#include <QFile>

#include <filesystem>

namespace quenvale {

PathKind path_kind(const QString& path) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (status.type() == std::filesystem::file_type::directory)
        return PathKind::folder;
    if (error)
        return PathKind::missing;
    return status.type() == std::filesystem::file_type::regular ? PathKind::regular : PathKind::other;
}

} // namespace quenvale
