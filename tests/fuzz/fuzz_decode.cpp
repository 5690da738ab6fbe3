// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_file.h"
#include "stego_engine.h"

#include <cstdint>
#include <cstdlib>

// Extraction on arbitrary file contents. The file name, and so the method, is fixed per target.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFile::init(argc, argv, FUZZ_FILE_NAME);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString& path = FuzzFile::write(data, size);
    int last = -1;
    const StegoResult result = StegoEngine::decode(path, [&last](int percent) {
        // Progress never runs backwards or past 100.
        if (percent < last || percent > 100)
            std::abort();
        last = percent;
    });
    if (result.ok != (last == 100) || (!result.ok && result.text.isEmpty()))
        std::abort();
    StegoEngine::capacity_info(path);
    return 0;
}
