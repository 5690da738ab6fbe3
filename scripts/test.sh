#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then builds and runs every test twice: a normal build and
# one under AddressSanitizer and UndefinedBehaviorSanitizer; in between, the package test
# (build, check, install, run and remove the Debian package) and each fuzzer for 30 s.
# Every build here treats compiler warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENVALE_WERROR=ON
ctest --test-dir build --output-on-failure -j2

scripts/test_package.sh -DQUENVALE_WERROR=ON

scripts/fuzz.sh 30 -DQUENVALE_WERROR=ON

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQUENVALE_SANITIZE=ON -DQUENVALE_WERROR=ON
ctest --test-dir build-asan --output-on-failure -j2
