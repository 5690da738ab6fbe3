// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>

namespace quenvale {

// A new file that replaces the one at a path only once it is complete. It is written beside
// the target, unnamed where the file system allows (so nothing is left behind even if the
// process is killed), otherwise under a short hidden name that every failure removes. It can be
// read back before it takes the target's place, and takes over the replaced file's mode and,
// for root, its owner and group.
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
    // The descriptor to write and read the new file through, after open().
    int handle() const { return _fd; }
    // A path that opens the new file for reading, after open().
    QString readable_path() const;
    // Puts every byte on disk and renames the file over the target.
    Status commit();

private:
    Status _resolve_target();
    void _discard();

    QString _requested;
    QByteArray _target;
    QByteArray _temporary; // empty while the file has no name
    int _fd = -1;
};

} // namespace quenvale
