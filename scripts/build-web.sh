#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Black Jack as a web page on this Debian machine and writes what a
# web server hosts to build/web/dist/: the page, the program (blackjack.js and
# blackjack.wasm) and what it loads, the web app manifest, the service worker,
# the icons, blackjack-<version>-web.zip of all of it, and SHA256SUMS.
#
#   ./scripts/build-web.sh [--test] [--host-build <folder>]
#
# Installs what is missing (emscripten, the browsers, ...), builds Qt for
# WebAssembly once from Debian's own source into the cache folder
# (scripts/web-qt.sh; about half an hour the first time), paints the page's
# icons with the game's own painter built for this machine, then builds the
# game for the browser. With --test it also builds the test page and plays it
# in Chromium, Firefox ESR and WebKitGTK, with no display needed. Safe to run again: only what is missing or changed is
# done. The same commit gives the same bytes, whoever builds it.
#
# --host-build names a Linux build of this project that already holds the
# painter and the Linux table (scripts/test.sh gives its own "test" build):
# they are taken from there instead of being built again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
run_tests=0
host_build=
while [[ $# -gt 0 ]]; do
    case "$1" in
        --test) run_tests=1 ;;
        --host-build)
            [[ $# -ge 2 ]] || { echo "build-web.sh: --host-build needs a folder" >&2; exit 2; }
            host_build=$(realpath -m "$2")
            shift ;;
        *) echo "build-web.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

"$root/scripts/install-deps.sh" --web
BLACKJACK_WEB_QT=$("$root/scripts/web-qt.sh")
export BLACKJACK_WEB_QT
source "$root/scripts/web-env.sh"
web_env "${XDG_CACHE_HOME:-$HOME/.cache}/blackjack"
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

# The page's icons are painted, and the page's pictures checked against the
# table as Linux draws it, by programs built for this machine.
echo "=== web: the icon painter (and the Linux table for the tests), for this machine"
host_targets=(--target blackjack_write_pictures)
[[ $run_tests -eq 1 ]] && host_targets+=(blackjack_web_reference)
if [[ -n $host_build ]]; then
    # Brought up to date, should the sources have changed since.
    cmake --build "$host_build" "${host_targets[@]}" -j "$jobs"
else
    host_build=$root/build/web/host
    cmake -S . -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
    cmake --build "$host_build" "${host_targets[@]}" -j "$jobs"
fi
export BLACKJACK_HOST_PAINTER="$host_build/tools/blackjack_write_pictures"

echo "=== web: configure and build (Qt at $BLACKJACK_WEB_QT)"
cmake --preset web -DBLACKJACK_WEB_REFERENCE="$host_build/tests/web/blackjack_web_reference" \
    >/dev/null
targets=(--target blackjack_page)
[[ $run_tests -eq 1 ]] && targets=()
cmake --build --preset web -j "$jobs" "${targets[@]}"
ls -l build/web/dist/
cat build/web/dist/SHA256SUMS

if [[ $run_tests -eq 1 ]]; then
    echo "=== web: play the page in Chromium, Firefox and WebKitGTK"
    ctest --preset web
fi
