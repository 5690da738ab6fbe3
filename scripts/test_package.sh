#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks it as a distribution would (lintian, desktop-file-validate, appstreamcli),
# installs it on this machine, checks that both programs run from their installed places, and removes the
# package again. Needs root (or sudo). Extra arguments are CMake options for the package's build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
if dpkg-query -W -f='${Status}' quenvale 2>/dev/null | grep -q 'install ok installed'; then
    echo "quenvale is installed on this machine; remove it first (apt-get remove quenvale): this test installs" \
        "and removes its own copy." >&2
    exit 1
fi
scripts/package.sh "$@"
deb=$(ls build-package/quenvale_*.deb | head -n 1)
version=$(dpkg-deb -f "$deb" Version)
sudo_if_needed=()
[ "$(id -u)" -eq 0 ] || sudo_if_needed=(sudo)

echo "== lintian --pedantic"
status=0
report=$(lintian --pedantic --info --display-experimental --fail-on error,warning --color never "$deb" 2>&1) ||
    status=$?
# Root is how CI runs; lintian's warning about it says nothing about the package.
grep -v 'running with root privileges is not recommended' <<<"$report" | sed 's/^/   /' || true
[ "$status" -eq 0 ] || {
    echo "   lintian found errors or warnings" >&2
    exit 1
}

remove() { "${sudo_if_needed[@]}" apt-get purge -y -qq quenvale >/dev/null; }
trap remove EXIT
if ! output=$("${sudo_if_needed[@]}" apt-get install -y -qq "./$deb" 2>&1); then
    echo "$output" >&2
    exit 1
fi

echo "== installed files"
dpkg -L quenvale | grep -E 'bin/|share/(quenvale|applications|metainfo|icons|man|doc)/.*\.' | sed 's/^/   /'
for size in 16x16 32x32 48x48 64x64 128x128 256x256 scalable; do
    dpkg -L quenvale | grep -q "/usr/share/icons/hicolor/$size/apps/" || {
        echo "   no $size icon" >&2
        exit 1
    }
done
man -w quenvale quenvale-cli >/dev/null

echo "== desktop-file-validate"
desktop=$(dpkg -L quenvale | grep '^/usr/share/applications/.*\.desktop$')
desktop-file-validate "$desktop"
echo "   $desktop"

echo "== appstreamcli validate --pedantic --no-net"
appstreamcli validate --pedantic --no-net "$(dpkg -L quenvale | grep '^/usr/share/metainfo/.*\.xml$')" |
    sed 's/^/   /'

echo "== quenvale-cli --version"
printed=$(/usr/bin/quenvale-cli --version)
echo "   $printed"
[ "$printed" = "quenvale-cli $version" ]

echo "== quenvale under Xvfb"
xvfb-run -a bash -c '
    env -u QT_QPA_PLATFORM /usr/bin/quenvale & pid=$!
    for _ in $(seq 1 40); do
        if xwininfo -root -tree | grep -q "\"Quenvale  v$1\""; then
            echo "   main window is up"
            kill $pid
            exit 0
        fi
        sleep 0.25
    done
    kill $pid
    echo "   no main window after 10 s" >&2
    exit 1
' bash "$version"
echo "package test passed"
