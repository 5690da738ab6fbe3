#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds one tree: scripts/build.sh DIR [CMAKE_OPTIONS...]
# A tree that already exists is configured again whenever its options differ from the last run's, so that a
# new option takes effect; an option left out keeps the value the tree already has.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
options=$(printf '%q ' "$@")
stamp=$dir/.build_sh_options
if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$options" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    printf '%s' "$options" >"$stamp"
fi
cmake --build "$dir"
