// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quenvale {

// Whether Qt's image plug-ins can read and write pictures; image operations refuse to run while
// it reads false. The plug-ins are looked for the first time it is read after the application
// object exists: only then does Qt search the program's own folder, where Windows builds and
// bundles keep them. Read earlier, it answers without remembering.
class ImageLibFlag final {
public:
    explicit operator bool() const;
};

inline constexpr ImageLibFlag HAS_IMAGE_LIB{};

// PNG and JPEG reading and PNG writing must be available. Asks Qt again at every call.
bool probe_image_lib();

// Makes HAS_IMAGE_LIB read `available` while it lives, so that a test can check the behaviour
// without image support on a machine that has it.
class ImageLibOverride final {
public:
    explicit ImageLibOverride(bool available);
    ~ImageLibOverride();
    ImageLibOverride(const ImageLibOverride&) = delete;
    ImageLibOverride& operator=(const ImageLibOverride&) = delete;

private:
    int _previous;
};

} // namespace quenvale
