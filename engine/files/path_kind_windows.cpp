// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/path_kind.h"

#include "files/windows_files.h"

#include <windows.h>

namespace quenvale {

PathKind path_kind(const QString& path) {
    std::wstring extended;
    // A device is told by its name, never opened: opening a pipe connects to its server.
    if (!extended_path(path, &extended))
        return PathKind::other;
    const HANDLE standing = open_to_look_at(extended);
    if (standing == INVALID_HANDLE_VALUE)
        return PathKind::missing;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool on_disk = GetFileType(standing) == FILE_TYPE_DISK && GetFileInformationByHandle(standing, &info);
    CloseHandle(standing);
    if (!on_disk)
        return PathKind::other;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::folder : PathKind::regular;
}

} // namespace quenvale
