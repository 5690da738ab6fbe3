// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace quenvale {

// Why an output that exists and is no regular file is refused.
inline const QString NOT_REGULAR_OUTPUT =
    QStringLiteral("not a regular file (a pipe, device or socket cannot be an output)");

// A new file that replaces the one at a path only once it is complete. It is written beside
// the target, unnamed where the file system allows (so nothing is left behind even if the
// process is killed), otherwise under a short hidden name that every failure removes. It can be
// read back before it takes the target's place, and takes over the replaced file's mode and,
// for root, its owner and group; on Windows its hidden and system attributes, and a read-only
// file is refused, as Windows' own tools refuse to replace one. Only a regular file is ever
// replaced: a pipe, a device or a socket at the path is refused before anything is written.
class ReplacementFile final {
public:
    // Follows a link at path unless another user planted it in a shared sticky folder such as
    // /tmp, where the kernel's own protection does not apply to this program's writes.
    explicit ReplacementFile(const QString& path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the new file. The texts are the system's reasons, without the path.
    Status open();
    // The descriptor to write and read the new file through, after open(); on Windows one of
    // the C run-time's.
    int handle() const { return _fd; }
    // A path that opens the new file for reading, after open().
    QString readable_path() const;
    // Puts every byte on disk, gives the file the replaced one's mode and owner (attributes on
    // Windows), and renames it over the target.
    Status commit();

private:
    Status _resolve_target();
    Status _refuse_unless_regular(bool* exists);
    void _discard();

    QString _requested;
#ifdef Q_OS_WIN
    // Extended paths (\\?\...), so that a path of any length works.
    std::wstring _target;    // the path the new file takes, links followed
    std::wstring _folder;    // the target's folder
    std::wstring _temporary; // the new file's path; empty while it has none
    unsigned long _attributes = 0;
#else
    QByteArray _target;    // the path the new file takes, links followed
    QByteArray _folder;    // the target's folder, as a path
    QByteArray _name;      // the target's name inside its folder
    int _folder_fd = -1;   // every name below is used relative to this, however long the path
    QByteArray _temporary; // the new file's name in the folder; empty while it has none
    unsigned _mode = 0;
    unsigned _owner = 0;
    unsigned _group = 0;
#endif
    int _fd = -1;
    bool _replaces = false; // a file stood at the target when the new one was made
};

} // namespace quenvale
