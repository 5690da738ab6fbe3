#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, checks that both programs run from
# their installed places, and removes the package again. Needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package.sh
deb=$(ls build-package/quenvale_*.deb | head -n 1)
sudo_if_needed=()
[ "$(id -u)" -eq 0 ] || sudo_if_needed=(sudo)

remove() { "${sudo_if_needed[@]}" apt-get remove -y -qq quenvale >/dev/null; }
trap remove EXIT
"${sudo_if_needed[@]}" apt-get install -y -qq "./$deb" >/dev/null

echo "== installed files"
dpkg -L quenvale | grep -E 'bin/|share/(quenvale|applications|icons|man)/' | sed 's/^/   /'
echo "== quenvale-cli --version"
version=$(/usr/bin/quenvale-cli --version)
echo "   $version"
[ "$version" = "quenvale-cli 1.0.0" ]

echo "== quenvale under Xvfb"
xvfb-run -a bash -c '
    env -u QT_QPA_PLATFORM /usr/bin/quenvale & pid=$!
    for _ in $(seq 1 40); do
        if xwininfo -root -tree | grep -q "\"Quenvale  v1.0.0\""; then
            echo "   main window is up"
            kill $pid
            exit 0
        fi
        sleep 0.25
    done
    kill $pid
    echo "   no main window after 10 s" >&2
    exit 1
'
echo "package test passed"
