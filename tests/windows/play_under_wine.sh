#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows game under Wine on a virtual desktop (run inside
# wine_desktop.sh), with the windows platform a player has:
#
#   play_under_wine.sh <blackjack.exe> <blackjack_scripted_table.exe> <work-folder>
#
# 1. blackjack.exe starts, shows "Black Jack" with a client area of 679×400
#    at 96 DPI, ends on Ctrl+X with exit code 0, and prints nothing.
# 2. The real table with two chosen hands is played from outside with real
#    X events: the first hand by mouse clicks (a bet of 20 + 5, Repartir,
#    Pedir, Parar: the player wins with 21 against 24), the second by keys
#    (Space on the focused chip of 1, Tab to Repartir, Enter, Enter on Pedir:
#    the player passes 21 and loses). The table's own record of what it
#    showed must hold both outcomes and the money they leave.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run=$here/../../tools/wine_run.sh
game=$(realpath "$1")
scripted=$(realpath "$2")
work=$(realpath -m "$3")
mkdir -p "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The window of a program: waits until Wine has mapped it.
window_of() {
    local pid=$1 id=""
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
        id=$(xdotool search --onlyvisible --name '^Black Jack$' 2>/dev/null | head -n1 || true)
        [[ -n $id ]] && break
        sleep 0.1
    done
    [[ -n $id ]] || fail "no window named \"Black Jack\" appeared within 60 s"
    echo "$id"
}

wait_for_exit() {
    local pid=$1 status=0
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end within 30 s of Ctrl+X"
    wait "$pid" || status=$?
    echo "$status"
}

# --- 1. The game itself.
"$wine_run" "$game" >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(window_of "$game_pid")
geometry=$(xwininfo -id "$window")
width=$(sed -n 's/^ *Width: //p' <<<"$geometry")
height=$(sed -n 's/^ *Height: //p' <<<"$geometry")
echo "blackjack.exe: window $window, client area ${width}x${height}"
[[ "${width}x${height}" == 679x400 ]] || fail "the client area is ${width}x${height}, not 679x400"
if [[ -n ${BLACKJACK_SCREENSHOT:-} ]]; then
    # Give the table a moment to paint before the picture is taken.
    for _ in $(seq 20); do sleep 0.1; done
    import -window root "$BLACKJACK_SCREENSHOT"
fi
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" --clearmodifiers ctrl+x
status=$(wait_for_exit "$game_pid")
[[ $status -eq 0 ]] || fail "blackjack.exe ended with exit code $status after Ctrl+X"
if [[ -s $work/game.out || -s $work/game.err ]]; then
    cat "$work/game.out" "$work/game.err" >&2
    fail "blackjack.exe printed something"
fi
echo "blackjack.exe: ended by Ctrl+X with exit code 0, printed nothing"

# --- 2. Two chosen hands, by clicks and by keys.
layout=$work/layout.txt
record=$work/record.txt
rm -f "$layout" "$record"
"$wine_run" "$scripted" "$(winepath -w "$layout" 2>/dev/null)" "$(winepath -w "$record" 2>/dev/null)" \
    >"$work/scripted.out" 2>"$work/scripted.err" &
table_pid=$!
window=$(window_of "$table_pid")
for _ in $(seq 100); do
    [[ -s $layout ]] && break
    sleep 0.1
done
[[ -s $layout ]] || fail "the scripted table wrote no layout"

# Waits until the table's record has a line matching the pattern.
wait_for() {
    for _ in $(seq 300); do
        grep -q -- "$1" "$record" 2>/dev/null && return 0
        kill -0 "$table_pid" 2>/dev/null || fail "the scripted table ended while waiting for $1"
        sleep 0.05
    done
    cat "$record" >&2 || true
    fail "the table never showed $1"
}
click() {
    local x y w h
    read -r _ x y w h < <(grep "^$1 " "$layout") || fail "no element $1 in the layout"
    xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
}
key() {
    xdotool key --window "$window" --clearmodifiers "$@"
}

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
# The hand by clicks.
wait_for '^money=300$'
click imgCoin5
wait_for '^bet=20$'
click imgCoin2
wait_for '^bet=25$'
click cmd2
wait_for '^enabled=.*cmdHit'
click cmdHit
wait_for '^enabled=.*cmdStand'
click cmdStand
wait_for '^outcome=Ganaste'
wait_for '^enabled=cmdContinue$'
click cmdContinue
# The hand by keys: Continuar leaves the focus on the first chip the money
# pays for, the chip of 1.
wait_for '^focus=imgCoin1$'
key space
wait_for '^bet=1$'
# Chips 5, 10, 15 and 20, then Repartir.
key Tab Tab Tab Tab Tab
wait_for '^focus=cmd2$'
key Return
# Repartir hands the focus to Pedir.
wait_for '^focus=cmdHit$'
key Return
wait_for '^outcome=Perdiste'
wait_for '^enabled=cmdContinue$'
key ctrl+x
status=$(wait_for_exit "$table_pid")
[[ $status -eq 0 ]] || fail "the scripted table ended with exit code $status"
cat "$record"

expected=$'outcome=Ganaste, tienes 21 y el dealer tiene 24.\noutcome=Perdiste, tienes 29 y el dealer tiene 18.\nmoney=324\nbet=0'
actual=$(grep -E '^(outcome|money|bet)=' "$record" | tr -d '\r')
if [[ "$actual" != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the table did not show the outcomes of the hands played"
fi
echo "Both hands played under Wine with the right outcomes."
