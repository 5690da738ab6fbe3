// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/replacement_file.h"

#include "errno_text.h"
#include "files/windows_files.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace quenvale {

namespace {

// What a replaced file hands on to the new one; a new file is always marked for backup.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A virus scanner or an indexer that opens the new file for a moment holds up its rename.
constexpr int RENAME_ATTEMPTS = 20;
constexpr DWORD RENAME_PAUSE_MS = 50;

// A short name, so that a target whose own name is near the file system's limit still gets one.
std::wstring hidden_name() {
    const quint64 random = QRandomGenerator::global()->generate64();
    return L".quenvale-" + QString::number(random, 36).toStdWString() + L".tmp";
}

} // namespace

Status ReplacementFile::_resolve_target() {
    if (!extended_path(_requested, &_target))
        return NOT_REGULAR_OUTPUT;
    const HANDLE standing = open_to_look_at(_target);
    if (standing == INVALID_HANDLE_VALUE)
        return {};
    // Through a link, the file it names is replaced and the link stays, as on other systems.
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(standing, resolved.data(), DWORD(resolved.size()), 0);
    if (length >= resolved.size()) {
        resolved.resize(length);
        length = GetFinalPathNameByHandleW(standing, resolved.data(), DWORD(resolved.size()), 0);
    }
    CloseHandle(standing);
    if (length > 0 && length < resolved.size()) {
        resolved.resize(length);
        _target = resolved;
    }
    return {};
}

// Only a regular file is replaced: renaming over a device would report success and write
// nothing anyone reads, and a link that leads nowhere is not a file to replace.
Status ReplacementFile::_refuse_unless_regular(bool* exists) {
    const HANDLE standing = open_to_look_at(_target);
    if (standing == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(_target.c_str());
        *exists = attributes != INVALID_FILE_ATTRIBUTES;
        if (!*exists)
            return {};
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? NOT_REGULAR_OUTPUT : windows_reason(error);
    }
    *exists = true;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool on_disk = GetFileType(standing) == FILE_TYPE_DISK && GetFileInformationByHandle(standing, &info);
    CloseHandle(standing);
    if (!on_disk)
        return NOT_REGULAR_OUTPUT;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return QStringLiteral("Is a directory");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return QStringLiteral("the file is read-only; clear its read-only attribute to replace it");
    _attributes = info.dwFileAttributes;
    return {};
}

Status ReplacementFile::open() {
    if (Status resolved = _resolve_target(); !resolved.ok())
        return resolved;
    const size_t separator = _target.find_last_of(L'\\');
    if (separator == std::wstring::npos || separator + 1 == _target.size())
        return QStringLiteral("Is a directory");
    _folder = _target.substr(0, separator);
    if (Status regular = _refuse_unless_regular(&_replaces); !regular.ok())
        return regular;
    for (int attempt = 0; _fd < 0 && attempt < 16; ++attempt) {
        const std::wstring temporary = _folder + L'\\' + hidden_name();
        // Others may read the new file, as the read-back does by its name, but neither change
        // nor remove it while it is written and checked.
        const HANDLE created = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                           CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS)
                continue;
            return windows_reason(error);
        }
        _temporary = temporary;
        _fd = _open_osfhandle(reinterpret_cast<intptr_t>(created), _O_RDWR | _O_BINARY);
        if (_fd < 0) {
            const int error = errno;
            CloseHandle(created);
            return errno_text(error);
        }
    }
    if (_fd < 0)
        return windows_reason(ERROR_FILE_EXISTS);
    return {};
}

QString ReplacementFile::readable_path() const {
    return plain_path(_temporary);
}

Status ReplacementFile::commit() {
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(_fd));
    if (!FlushFileBuffers(file))
        return windows_reason(GetLastError());
    // Whatever came to stand at the target while the file was written is checked again.
    bool exists = false;
    if (Status regular = _refuse_unless_regular(&exists); !regular.ok())
        return regular;
    // Set only now, after the read-back. Zero times leave the file's times as they are.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE | (exists ? _attributes & KEPT_ATTRIBUTES : 0);
    if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic))
        return windows_reason(GetLastError());
    // The rename needs the file closed: this handle lets nobody else remove it.
    _close(_fd);
    _fd = -1;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < RENAME_ATTEMPTS; ++attempt) {
        if (MoveFileExW(_temporary.c_str(), _target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            _temporary.clear();
            return {};
        }
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)
            break;
        Sleep(RENAME_PAUSE_MS);
    }
    return windows_reason(error);
}

void ReplacementFile::_discard() {
    if (_fd >= 0)
        _close(_fd);
    _fd = -1;
    if (!_temporary.empty())
        DeleteFileW(_temporary.c_str());
    _temporary.clear();
}

} // namespace quenvale
