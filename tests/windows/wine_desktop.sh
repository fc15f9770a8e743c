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
# shellcheck source=../support/process_group.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/process_group.sh"
lead_own_process_group "$0" "$@"

work=$(realpath -m "$1")
shift
mkdir -p "$work"

cleanup() {
    local status=$?
    trap - EXIT
    stop_process_group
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
