#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A screenshot of the Windows game under Wine, as tools/screenshot.sh takes
# one on Linux: the table after the same chosen winning hand, played by the
# Windows build's own blackjack_screenshot_table.exe with the windows
# platform, on a virtual desktop (Xvfb and openbox), taken with ImageMagick.
#
#   tools/windows_screenshot.sh [output.png]    default build/windows/screenshot.png
#
# Needs the Windows build (scripts/build-windows.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
output=$(realpath -m "${1:-$root/build/windows/screenshot.png}")
program=$root/build/windows/build/blackjack_screenshot_table.exe
[[ -f $program ]] || { echo "no $program: run scripts/build-windows.sh first" >&2; exit 1; }
"$root/scripts/install-deps.sh" --windows --screenshots

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/take.sh" <<'TAKE'
set -euo pipefail
wine_run=$1 program=$2 output=$3 work=$4
"$wine_run" "$program" >"$work/id" 2>"$work/log" &
pid=$!
for _ in $(seq 600); do
    [[ -s $work/id ]] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/log" >&2; exit 1; }
    sleep 0.1
done
[[ -s $work/id ]] || { echo "the table never settled" >&2; exit 1; }
window=$(xdotool search --onlyvisible --name '^Black Jack$' | head -n1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
import -window root "$output"
xdotool key --window "$window" ctrl+x
TAKE
mkdir -p "$(dirname "$output")"
bash "$root/tests/windows/wine_desktop.sh" "$work/desktop" \
    bash "$work/take.sh" "$root/tools/wine_run.sh" "$program" "$output" "$work"
if [[ -s $work/log ]]; then
    echo "the table printed:" >&2
    cat "$work/log" >&2
fi
echo "wrote $output ($(file -b "$output"))"
