// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/picture/image_probe.h"
#include "fuzz_file.h"

#include <cstdint>
#include <cstdlib>

// The header probe behind the capacity estimate: a size and channel count that make
// sense, or a reason.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFile::init(argc, argv, "fuzz.img");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quenvale::ImageHeader header;
    const QString error = quenvale::read_image_header(FuzzFile::write(data, size), &header).error();
    if (error.isEmpty() ? header.width <= 0 || header.height <= 0 || header.channels < 1 || header.channels > 4
                        : header.width != 0 || header.channels != 0)
        std::abort();
    return 0;
}
