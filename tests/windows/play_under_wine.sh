#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows game under Wine on a virtual desktop (run inside
# wine_desktop.sh), with the windows platform a player has:
#
#   play_under_wine.sh <blackjack.exe> <blackjack_scripted_table.exe> <work-folder>
#
# 1. blackjack.exe starts, shows "Black Jack" with a client area of 679×400
#    at 96 DPI and a title bar without maximise, ends on Ctrl+X with exit
#    code 0, and prints nothing.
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

# shellcheck source=wine_window.sh
source "$here/wine_window.sh"

# --- 1. The game itself.
"$wine_run" "$game" >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(window_of "$game_pid")
geometry=$(xwininfo -id "$window")
width=$(sed -n 's/^ *Width: //p' <<<"$geometry")
height=$(sed -n 's/^ *Height: //p' <<<"$geometry")
echo "blackjack.exe: window $window, client area ${width}x${height} (the menu bar and the table)"
[[ $width == 679 ]] || fail "the client area is $width pixels wide, not 679"
game_size=${width}x${height}
# The title bar's buttons, as the Windows window styles give them to the
# window manager through Wine (Motif hints: flags, functions, decorations):
# a system menu, minimise and close, but no maximise.
read -r _ functions decorations _ < <(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //; s/,/ /g') ||
    fail "the window has no Motif hints"
(( functions & 0x08 )) || fail "no minimise function in the title bar ($functions)"
(( functions & 0x20 )) || fail "no close function in the title bar ($functions)"
(( functions & 0x10 )) && fail "a maximise function in the title bar ($functions)"
(( decorations & 0x10 )) || fail "no system menu in the title bar ($decorations)"
(( decorations & 0x20 )) || fail "no minimise button in the title bar ($decorations)"
(( decorations & 0x40 )) && fail "a maximise button in the title bar ($decorations)"
echo "blackjack.exe: title bar with system menu, minimise and close, no maximise"
if [[ -n ${BLACKJACK_SCREENSHOT:-} ]]; then
    # Give the table a moment to paint before the picture is taken.
    for _ in $(seq 20); do sleep 0.1; done
    import -window root "$BLACKJACK_SCREENSHOT"
fi
end_by_ctrl_x "$game_pid"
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
# The table under the menu bar is 679×400 at 96 DPI, and fills the rest of
# the client area, the same as the game's.
read -r _ x y w h < <(grep "^table " "$layout") || fail "no table in the layout"
[[ ${w}x${h} == 679x400 ]] || fail "the table is ${w}x${h}, not 679x400"
geometry=$(xwininfo -id "$window")
size=$(sed -n 's/^ *Width: //p' <<<"$geometry")x$(sed -n 's/^ *Height: //p' <<<"$geometry")
[[ $size == "${w}x$((y + h))" ]] || fail "the client area is $size, not the table's ${w}x$((y + h))"
[[ $size == "$game_size" ]] || fail "the scripted table's window is $size, the game's $game_size"
echo "the table: 679x400 under a menu bar of $y pixels"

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
    # Wine may give the window a new X window as it goes: look it up afresh.
    window=$(current_window)
    xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
}
key() {
    # Real key presses (XTest) to the active window, the table.
    xdotool key --clearmodifiers "$@"
}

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
end_by_ctrl_x "$table_pid"
[[ $status -eq 0 ]] || fail "the scripted table ended with exit code $status"
cat "$record"

expected=$'outcome=Ganaste, tienes 21 y el dealer tiene 24\noutcome=Perdiste, tienes 29 y el dealer tiene 18\nmoney=324\nbet=0'
actual=$(grep -E '^(outcome|money|bet)=' "$record" | tr -d '\r')
if [[ "$actual" != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the table did not show the outcomes of the hands played"
fi
echo "Both hands played under Wine with the right outcomes."
