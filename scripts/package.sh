#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package: the programs in /usr/bin, their pictures in /usr/share/quenvale.
# Extra arguments are CMake options for the package's build tree (the test command adds -DQUENVALE_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The programs read files from anywhere: build them with every hardening Debian offers (fortified functions,
# stack protector, read-only relocations bound at start-up, position-independent executables).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
scripts/build.sh build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUENVALE_RESOURCE_DIR=../share/quenvale -DQUENVALE_BUILD_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" "$@"
rm -f build-package/quenvale_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/quenvale_*.deb
