#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one command on a private desktop of its own, the way a player with a
# screen reader has it: a virtual X display with a window manager, a private
# D-Bus session with the accessibility bus and its registry, and (unless told
# otherwise) the game on the xcb platform. Everything started here is stopped
# when the command ends, also when it fails or the session is interrupted.
#
#   desktop_session.sh <game> <work dir> <command> [arguments...]
#
# The command finds DISPLAY and DBUS_SESSION_BUS_ADDRESS set, BLACKJACK_PID
# holding the game's process id, and the game's own output in
# <work dir>/game.log, named by BLACKJACK_GAME_LOG. With BLACKJACK_START_GAME=later the game is not started:
# the command starts it itself with "$BLACKJACK_START" (for a screen reader
# that must be running first), which sets BLACKJACK_PID the same way.
# With BLACKJACK_ACCESSIBILITY=auto the game turns its accessibility on only
# when a screen reader asks for it, as on a player's desktop; by default it is
# forced on, for clients that are not screen readers.
set -euo pipefail

# A process group of its own, so that the end of the session can stop every
# process it started, whatever they started in turn.
# shellcheck source=../support/process_group.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/process_group.sh"
lead_own_process_group "$0" "$@"

game=$(realpath "$1")
work=$(realpath "$2")
shift 2
mkdir -p "$work"

cleanup() {
    local status=$?
    trap - EXIT
    stop_process_group
    rm -rf "${runtime:-}"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

runtime=$(mktemp -d)
chmod 700 "$runtime"
mkdir -p "$runtime/home"
export XDG_RUNTIME_DIR=$runtime HOME=$runtime/home
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR SESSION_MANAGER

for tool in Xvfb dbus-daemon openbox /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: run scripts/install-deps.sh --tests" >&2
        exit 1
    fi
done

# The display: Xvfb picks a free number and writes it once it accepts clients.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp -noreset \
    >"$work/xvfb.log" 2>&1 &
read -r -t 20 -u "$displayfd" display || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

# The session bus (kept in this process group: no --fork), and the
# accessibility bus launched from it.
dbus-daemon --session --nofork --print-address=1 >"$runtime/bus-address" 2>"$work/dbus.log" &
for _ in $(seq 100); do
    [[ -s $runtime/bus-address ]] && break
    sleep 0.05
done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$runtime/bus-address")
[[ -n $DBUS_SESSION_BUS_ADDRESS ]] || { echo "the session bus did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
# The window manager gives the game's window the focus when it opens; the
# game starts only once it runs.
openbox --startup "touch $runtime/window-manager-ready" >"$work/openbox.log" 2>&1 &
for _ in $(seq 100); do
    [[ -e $runtime/window-manager-ready ]] && break
    sleep 0.05
done
[[ -e $runtime/window-manager-ready ]] || { echo "openbox did not start" >&2; exit 1; }

start_game() {
    local -a accessibility=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
    [[ ${BLACKJACK_ACCESSIBILITY:-} == auto ]] && accessibility=()
    env "${accessibility[@]}" QT_QPA_PLATFORM=xcb "$game" >"$work/game.log" 2>&1 &
    BLACKJACK_PID=$!
    export BLACKJACK_PID
}
if [[ ${BLACKJACK_START_GAME:-now} == now ]]; then
    start_game
fi
export -f start_game
export BLACKJACK_START=start_game BLACKJACK_GAME_LOG=$work/game.log game work

# Run in the background and waited for, so that a signal to this shell
# stops the session at once instead of when the command is done.
"$@" &
command=$!
status=0
wait "$command" || status=$?
exit "$status"
