#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests and the program need. Does nothing
# when they are all present, so it is cheap to run before every build.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-image-formats-plugins qt6-qpa-plugins
    fonts-dejavu-core fonts-symbola xvfb xauth x11-utils dpkg-dev
    clang libclang-rt-14-dev
    # row by row PNG reading and writing
    libspng-dev libisal-dev zlib1g-dev
    # passphrase protection
    libsodium-dev
    # a JPEG carrier's coefficients read and written as they are, without decoding the picture; the
    # benchmark's JPEG steganalysis reads them too
    libjpeg-dev
    # TIFF carriers read and written row by row
    libtiff-dev
    # WebP and GIF carriers read a band of rows at a time
    libwebp-dev libgif-dev
    # lupdate and lrelease with their CMake functions, for the translations
    qt6-l10n-tools qt6-tools-dev
    # the package test's checks, and the SVG writer of resources/artwork
    lintian desktop-file-utils appstream qt6-svg-dev
    # the MIME database Debian's Qt reads (it has no copy of its own), for the desktop entry's types test
    shared-mime-info
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    apt_get=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
    apt_get=(sudo apt-get)
else
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
