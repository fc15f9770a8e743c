#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game with its tests and runs them all:
# as shipped, then under AddressSanitizer and UndefinedBehaviorSanitizer with
# leak checking (the "test" and "sanitize" presets of CMakePresets.json), then
# the Windows build under Wine (scripts/build-windows.sh --test) and the web
# page in Chromium (scripts/build-web.sh --test), the one whose Qt is there
# first going first.
# Safe to run again: it only installs what is missing and rebuilds what changed.
#
# The builds go to build/test, build/sanitize, build/windows and build/web; with
# BLACKJACK_BUILD_PREFIX=x- the Linux ones go to build/x-test and
# build/x-sanitize instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
started=$(date +%s)
# Each step's heading says how far into the run it starts.
step() {
    local seconds=$(( $(date +%s) - started ))
    printf '=== %s [%d:%02d]\n' "$1" $((seconds / 60)) $((seconds % 60))
}
"$root/scripts/install-deps.sh" --tests --windows --web
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

# Qt for Windows and Qt for WebAssembly are built once into the cache folder,
# which takes long the first time: both build alongside the Linux suites (the
# slow single-threaded parts of one overlap the other's build), each in a
# process group of its own that is stopped if this script stops first (a
# half-built Qt is never used; the next run builds it again).
mkdir -p build
qt_log=build/windows-qt.log
web_qt_log=build/web-qt.log
setsid "$root/scripts/windows-qt.sh" >/dev/null 2>"$qt_log" &
qt_build=$!
setsid "$root/scripts/web-qt.sh" >/dev/null 2>"$web_qt_log" &
web_qt_build=$!
trap 'kill -TERM -- -$qt_build -$web_qt_build 2>/dev/null || true' EXIT

# The game's own builds go through ccache, whose cache sits beside the Qts
# (${XDG_CACHE_HOME:-~/.cache}/ccache): a run after the first compiles only
# what changed, in whatever folder the clone is. (The Qts are built without
# it, once; emscripten hands its own compiler to ccache, below; the Windows
# reproducibility check builds its second copy without it.)
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

failed=()
for preset in test sanitize; do
    step "$preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    step "$preset: run the tests"
    ctest --preset "$preset" -j "$jobs" || failed+=("$preset")
done

windows_suite() {
    step "windows: Qt for Windows (scripts/windows-qt.sh)"
    if wait "$qt_build"; then
        cat "$qt_log"
        step "windows: the game and its tests under Wine (scripts/build-windows.sh --test)"
        "$root/scripts/build-windows.sh" --test || failed+=(windows)
    else
        cat "$qt_log" >&2
        failed+=(windows)
    fi
}

web_suite() {
    step "web: Qt for WebAssembly (scripts/web-qt.sh)"
    if wait "$web_qt_build"; then
        cat "$web_qt_log"
        # The painter and the Linux table of the pictures test come from the
        # "test" build above.
        step "web: the page and its tests (scripts/build-web.sh --test)"
        env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER EM_COMPILER_WRAPPER=ccache \
            "$root/scripts/build-web.sh" --test --host-build "build/${BLACKJACK_BUILD_PREFIX:-}test" ||
            failed+=(web)
    else
        cat "$web_qt_log" >&2
        failed+=(web)
    fi
}

# The suite whose Qt is there first runs first, while the other Qt may still
# be building (on a machine that has neither yet, the web one is usually
# done first). A build that has ended is no longer running; wait then gives
# its status.
running() { kill -0 "$1" 2>/dev/null; }
while running "$qt_build" && running "$web_qt_build"; do
    sleep 5
done
if running "$qt_build"; then
    web_suite
    windows_suite
else
    windows_suite
    web_suite
fi

step "done"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Failing suites: ${failed[*]}" >&2
    exit 1
fi
echo "All four suites pass: test, sanitize, windows and web."
