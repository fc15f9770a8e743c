#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game with its tests and runs them all:
# as shipped, then under AddressSanitizer and UndefinedBehaviorSanitizer with
# leak checking (the "test" and "sanitize" presets of CMakePresets.json), then
# the Windows build under Wine (scripts/build-windows.sh --test) and the web
# page in Chromium, Firefox and WebKitGTK (scripts/build-web.sh --test), side
# by side.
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
# What building the two Qts takes is installed first, so that they start at
# once on a new machine; the rest (Wine, the browsers, the desktop's screen reader,
# the package checks) is installed while they build.
"$root/scripts/install-deps.sh" --qt-builds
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
step "install what the tests need"
"$root/scripts/install-deps.sh" --tests --windows --web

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

# The Windows suite (Wine) and the web suite (three browsers) each start as soon
# as their Qt is there, and run side by side: much of each is waiting on a
# program under test, which leaves the other core to the other suite. Each
# writes to a log of its own, shown whole when both are done.
windows_suite() {
    cat "$qt_log"
    "$root/scripts/build-windows.sh" --test
}
web_suite() {
    cat "$web_qt_log"
    # The painter and the Linux table of the pictures test come from the
    # "test" build above.
    env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER EM_COMPILER_WRAPPER=ccache \
        "$root/scripts/build-web.sh" --test --host-build "build/${BLACKJACK_BUILD_PREFIX:-}test"
}
run_suite() {
    local name=$1 status=0
    "${name}_suite" || status=$?
    step "$name: ended$([[ $status -eq 0 ]] || echo ", failing")"
    return "$status"
}
declare -A qt_of=([windows]=$qt_build [web]=$web_qt_build)
declare -A qt_log_of=([windows]=$qt_log [web]=$web_qt_log)
declare -A what_of=([windows]="the game and its tests under Wine (scripts/build-windows.sh --test)"
                    [web]="the page and its tests in three browsers (scripts/build-web.sh --test)")
declare -A suite_of=()
# A Qt build that has ended is no longer running; wait then gives its status.
running() { kill -0 "$1" 2>/dev/null; }
step "windows and web: waiting for Qt for Windows and Qt for WebAssembly"
while [[ ${#qt_of[@]} -gt 0 ]]; do
    for name in "${!qt_of[@]}"; do
        running "${qt_of[$name]}" && continue
        status=0
        wait "${qt_of[$name]}" || status=$?
        unset "qt_of[$name]"
        if [[ $status -ne 0 ]]; then
            step "$name: its Qt failed"
            cat "${qt_log_of[$name]}" >&2
            failed+=("$name")
            continue
        fi
        step "$name: ${what_of[$name]}, into build/$name-suite.log"
        run_suite "$name" >"build/$name-suite.log" 2>&1 &
        suite_of[$name]=$!
    done
    [[ ${#qt_of[@]} -eq 0 ]] || sleep 5
done
for name in windows web; do
    [[ -n "${suite_of[$name]:-}" ]] || continue
    status=0
    wait "${suite_of[$name]}" || status=$?
    echo "=== $name: build/$name-suite.log"
    cat "build/$name-suite.log"
    [[ $status -eq 0 ]] || failed+=("$name")
done

step "done"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Failing suites: ${failed[*]}" >&2
    exit 1
fi
echo "All four suites pass: test, sanitize, windows and web."
