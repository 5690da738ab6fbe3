// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// One scratch file per fuzzing process, in memory-backed storage where available, so that
// file-based readers see each input. Its folder is removed when the process exits.
class FuzzFile final {
public:
    // Sets up the application object the readers need and the scratch file named file_name.
    static void init(int* argc, char*** argv, const char* file_name);
    // Replaces the scratch file's contents with the input; returns its path.
    static const QString& write(const std::uint8_t* data, std::size_t size);
};
