#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes docs/screenshot.png: the table after a chosen winning hand, as the
# X server shows it, taken on a virtual display (Xvfb) with ImageMagick's
# `import`. Builds what it needs in build/screenshot (or $BLACKJACK_BUILD_DIR).
#
#   tools/screenshot.sh [scale]     scale: the screen's pixel ratio, default 1
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scale=${1:-1}
"$root/scripts/install-deps.sh" --screenshots

build=${BLACKJACK_BUILD_DIR:-$root/build/screenshot}
[[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target blackjack_screenshot_table

mkdir -p "$root/docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs inside the virtual display: starts the hand, waits for the window id,
# takes the window, ends the hand's program.
cat >"$work/take.sh" <<'TAKE'
set -euo pipefail
program=$1 output=$2 work=$3
"$program" >"$work/id" 2>"$work/log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 300); do
    [[ -s $work/id ]] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/log" >&2; exit 1; }
    sleep 0.1
done
[[ -s $work/id ]] || { echo "the table never settled" >&2; exit 1; }
import -window "$(head -n1 "$work/id")" "$output"
TAKE

mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$work/take.sh" "$build/tools/blackjack_screenshot_table" "$root/docs/screenshot.png" "$work"
if [[ -s $work/log ]]; then
    echo "the table printed:" >&2
    cat "$work/log" >&2
fi
echo "wrote docs/screenshot.png ($(file -b "$root/docs/screenshot.png"))"
