// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>

namespace quenvale {

// The absolute form of path that the Windows file calls take at any length (\\?\C:\..., or
// \\?\UNC\server\share\... for a share). False for a name in the device namespace, such as NUL,
// CON, COM1 in any folder or a pipe (\\.\pipe\...): none of them is a file.
bool extended_path(const QString& path, std::wstring* extended);

// The same path in the form Qt and the user know, without the \\?\ prefix.
QString plain_path(const std::wstring& extended);

// The system's text for a Windows error code.
QString windows_reason(unsigned long error);

// Opens what stands at an extended path, links followed and folders included, only to look
// at it. INVALID_HANDLE_VALUE when nothing can be opened there.
void* open_to_look_at(const std::wstring& extended);

} // namespace quenvale
