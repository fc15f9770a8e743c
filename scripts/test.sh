#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game with its tests and runs them all:
# as shipped, then under AddressSanitizer and UndefinedBehaviorSanitizer with
# leak checking (the "test" and "sanitize" presets of CMakePresets.json), then
# the Windows build under Wine (scripts/build-windows.sh --test).
# Safe to run again: it only installs what is missing and rebuilds what changed.
#
# The builds go to build/test, build/sanitize and build/windows; with
# BLACKJACK_BUILD_PREFIX=x- the Linux ones go to build/x-test and
# build/x-sanitize instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh" --tests --windows
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

# Qt for Windows is built once into the cache folder, which takes long the
# first time: it builds alongside the Linux suites, in a process group of its
# own that is stopped if this script stops first (a half-built Qt is never
# used; the next run builds it again).
mkdir -p build
qt_log=build/windows-qt.log
setsid "$root/scripts/windows-qt.sh" >/dev/null 2>"$qt_log" &
qt_build=$!
trap 'kill -TERM -- -$qt_build 2>/dev/null || true' EXIT

failed=()
for preset in test sanitize; do
    echo "=== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== $preset: run the tests"
    ctest --preset "$preset" -j "$jobs" || failed+=("$preset")
done

echo "=== windows: Qt for Windows (scripts/windows-qt.sh)"
if wait "$qt_build"; then
    cat "$qt_log"
    "$root/scripts/build-windows.sh" --test || failed+=(windows)
else
    cat "$qt_log" >&2
    failed+=(windows)
fi

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Failing suites: ${failed[*]}" >&2
    exit 1
fi
echo "All three suites pass: test, sanitize and windows."
