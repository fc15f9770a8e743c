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
root=$1 program=$2 output=$3 work=$4
source "$root/tests/windows/wine_window.sh"
"$root/tools/wine_run.sh" "$program" >"$work/id" 2>"$work/log" &
pid=$!
for _ in $(seq 600); do
    [[ -s $work/id ]] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/log" >&2; exit 1; }
    sleep 0.1
done
[[ -s $work/id ]] || fail "the table never settled"
window_of "$pid" >/dev/null
import -window root "$output"
end_by_ctrl_x "$pid"
TAKE
mkdir -p "$(dirname "$output")"
bash "$root/tests/windows/wine_desktop.sh" "$work/desktop" \
    bash "$work/take.sh" "$root" "$program" "$output" "$work"
if [[ -s $work/log ]]; then
    echo "the table printed:" >&2
    cat "$work/log" >&2
fi
echo "wrote $output ($(file -b "$output"))"
