#pragma once

namespace quenvale {

// True when Qt's image plug-ins can read and write pictures. Decided once at
// start-up with probe_image_lib(); image operations refuse to run while it is false.
extern bool HAS_IMAGE_LIB;

// PNG and JPEG reading and PNG writing must be available.
bool probe_image_lib();

} // namespace quenvale
