#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A virtual desktop for Windows programs under Wine: Xvfb and the openbox
# window manager, then the command given, with DISPLAY set. Everything it
# started is stopped when the command ends, fails or is interrupted.
#
#   tests/windows/wine_desktop.sh <work-folder> <command> [arguments...]
#
# The Wine prefix is tools/wine_run.sh's; the command runs programs through it.
set -euo pipefail

# A process group of its own, so that the end takes all of it, Wine included.
if [[ ${BLACKJACK_WINE_DESKTOP_LEADER:-} != $$ ]]; then
    exec setsid --wait bash -c 'export BLACKJACK_WINE_DESKTOP_LEADER=$$; exec bash "$0" "$@"' "$0" "$@"
fi

work=$(realpath -m "$1")
shift
mkdir -p "$work"

cleanup() {
    local status=$?
    trap - EXIT
    trap '' INT TERM
    kill -TERM -- -$$ 2>/dev/null || true
    local others
    for _ in $(seq 30); do
        others=$(pgrep -g $$ | grep -vx $$ || true)
        [[ -z $others ]] && break
        sleep 0.1
    done
    [[ -z $others ]] || kill -KILL $others 2>/dev/null || true
    wait 2>/dev/null || true
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for tool in Xvfb openbox xdotool xwininfo xprop wine; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: run scripts/install-deps.sh --windows" >&2
        exit 1
    fi
done
unset WAYLAND_DISPLAY

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset \
    >"$work/xvfb.log" 2>&1 &
read -r -t 20 -u "$displayfd" display || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

ready=$work/window-manager-ready
rm -f "$ready"
openbox --startup "touch $ready" >"$work/openbox.log" 2>&1 &
for _ in $(seq 100); do
    [[ -e $ready ]] && break
    sleep 0.05
done
[[ -e $ready ]] || { echo "openbox did not start" >&2; exit 1; }

"$@" &
command=$!
status=0
wait "$command" || status=$?
exit "$status"
