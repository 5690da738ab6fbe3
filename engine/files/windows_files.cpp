// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/windows_files.h"

#include <QDir>

#include <windows.h>

namespace quenvale {

namespace {

// compare() stops at the end of a shorter text, so a path shorter than the prefix is simply
// unequal.
bool starts_with(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

// X:\ right after a prefix of the given length.
bool drive_follows(const std::wstring& path, size_t at) {
    return path.size() >= at + 3 && iswalpha(path[at]) && path[at + 1] == L':' && path[at + 2] == L'\\';
}

} // namespace

bool extended_path(const QString& path, std::wstring* extended) {
    const std::wstring given = QDir::toNativeSeparators(path).toStdWString();
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
    // With too small a buffer the call returns the size it needs, terminator included; on success
    // the length leaves the terminator out.
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    full.resize(length < full.size() ? length : 0);
    if (starts_with(full, L"\\\\?\\")) {
        *extended = full;
        // Only a drive or a share passes: a volume named by its GUID gives false, although
        // *extended is filled.
        return drive_follows(full, 4) || starts_with(full, L"\\\\?\\UNC\\");
    }
    if (starts_with(full, L"\\\\.\\")) {
        // \\.\X:\... is a file by another name; the rest of that namespace is devices.
        *extended = L"\\\\?\\" + full.substr(4);
        return drive_follows(full, 4);
    }
    *extended = starts_with(full, L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    return true;
}

QString plain_path(const std::wstring& extended) {
    if (starts_with(extended, L"\\\\?\\UNC\\"))
        return QStringLiteral("\\\\") + QString::fromStdWString(extended.substr(8));
    if (starts_with(extended, L"\\\\?\\"))
        return QString::fromStdWString(extended.substr(4));
    return QString::fromStdWString(extended);
}

QString windows_reason(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString reason =
        length > 0 ? QString::fromWCharArray(text, length).trimmed() : QStringLiteral("Windows error %1").arg(error);
    // The system allocated the text, so it is released once copied; after a failure it is still
    // null, which LocalFree accepts.
    LocalFree(text);
    return reason;
}

void* open_to_look_at(const std::wstring& extended) {
    // Without backup semantics a folder could not be opened. The caller closes the handle.
    return CreateFileW(extended.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace quenvale
