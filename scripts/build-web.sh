#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Black Jack as a web page on this Debian machine and writes what a
# web server hosts to build/web/dist/: the page, the program (blackjack.js and
# blackjack.wasm) and what it loads, the web app manifest, the service worker,
# the icons, blackjack-<version>-web.zip of all of it, and SHA256SUMS.
#
#   ./scripts/build-web.sh [--test]
#
# Installs what is missing (emscripten, Chromium, ...), builds Qt for
# WebAssembly once from Debian's own source into the cache folder
# (scripts/web-qt.sh; about half an hour the first time), paints the page's
# icons with the game's own painter built for this machine, then builds the
# game for the browser. With --test it also builds the test page and plays it
# in Chromium, headless. Safe to run again: only what is missing or changed is
# done. The same commit gives the same bytes, whoever builds it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
run_tests=0
for argument in "$@"; do
    case "$argument" in
        --test) run_tests=1 ;;
        *) echo "build-web.sh: unknown option $argument" >&2; exit 2 ;;
    esac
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
cmake -S . -B build/web/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
host_targets=(--target blackjack_write_pictures)
[[ $run_tests -eq 1 ]] && host_targets+=(blackjack_web_reference)
cmake --build build/web/host "${host_targets[@]}" -j "$jobs"
export BLACKJACK_HOST_PAINTER="$root/build/web/host/tools/blackjack_write_pictures"

echo "=== web: configure and build (Qt at $BLACKJACK_WEB_QT)"
cmake --preset web >/dev/null
targets=(--target blackjack_page)
[[ $run_tests -eq 1 ]] && targets=()
cmake --build --preset web -j "$jobs" "${targets[@]}"
ls -l build/web/dist/
cat build/web/dist/SHA256SUMS

if [[ $run_tests -eq 1 ]]; then
    echo "=== web: play the page in Chromium"
    ctest --preset web
fi
