#!/usr/bin/env bash
# Builds the Debian package: the program in /usr/bin, its pictures in /usr/share/quenvale.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUENVALE_RESOURCE_DIR=../share/quenvale -DQUENVALE_BUILD_TESTS=OFF
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/quenvale_*.deb
