#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays one hand of Black Jack by keys with the Orca screen reader running, on
# a private virtual desktop, and checks from Orca's own record that the cards
# and the outcome sentence were spoken. Orca's speech goes nowhere: its debug
# log, written line by line, keeps every line it says ("SPEECH OUTPUT").
#
#   tools/orca_hand.sh [--hands N] [game] [work dir]
#
# The game defaults to build/test/app/blackjack; the work dir (default: a
# temporary one) keeps orca.log, the game's own output and the desktop's logs.
# With --hands N it plays N hands that end by themselves ("Pedir" until the
# game stands on passing 21 or on the fifth card), then "Juego Nuevo", and
# counts the cards spoken, the endings told with their card, and news spoken
# twice (see tools/orca_hand.py).
# Needs the packages of scripts/install-deps.sh --tests (orca among them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BLACKJACK_ORCA_HANDS=0
if [[ ${1:-} == --hands ]]; then
    BLACKJACK_ORCA_HANDS=$2
    shift 2
    # About ten seconds a hand, more on a busy desktop.
    export BLACKJACK_CLIENT_TIMEOUT=$((90 + 30 * BLACKJACK_ORCA_HANDS))
fi
game=${1:-$root/build/test/app/blackjack}
work=${2:-$(mktemp -d)}
[[ -x $game ]] || { echo "no game at $game: build it first" >&2; exit 2; }
command -v orca >/dev/null || { echo "orca is missing: run scripts/install-deps.sh --tests" >&2; exit 2; }
mkdir -p "$work"
work=$(realpath "$work")

# Orca 43 refuses to start while any other process named "orca" runs as the
# same user ("pgrep -u $UID -x orca"), whatever its display, bus or home: a
# maintainer's own Orca would keep this one from starting. So this Orca runs in
# a process-id namespace of its own, where it sees only its own processes (and
# where whatever it starts, such as its speech server, ends with it). Where no
# such namespace can be made, it can still run while no other Orca does.
isolate=(unshare --pid --fork --mount-proc)
[[ $(id -u) -eq 0 ]] || isolate=(unshare --map-current-user --pid --fork --mount-proc)
if ! "${isolate[@]}" true 2>"$work/unshare.log"; then
    if pgrep -u "$(id -u)" -x orca >/dev/null; then
        echo "SKIPPED: Another screen reader process is already running for this session" \
            "(another Orca runs as this user, and a process-id namespace to keep this" \
            "test's Orca apart from it could not be made: $(tr '\n' ' ' <"$work/unshare.log"))"
        exit 77
    fi
    isolate=()
fi
export ORCA_ISOLATE="${isolate[*]}"

# Orca must be listening before the game starts, as on a player's desktop:
# the game turns its accessibility on because a screen reader asks for it.
BLACKJACK_START_GAME=later BLACKJACK_ACCESSIBILITY=auto \
    ORCA_LOG="$work/orca.log" \
    "$root/tests/atspi/desktop_session.sh" "$game" "$work" bash -c '
        set -euo pipefail
        # Speech goes to a dispatcher with no voice at all.
        mkdir -p "$HOME/.config/speech-dispatcher"
        printf "%s\n" "AddModule \"dummy\" \"sd_dummy\" \"\"" "DefaultModule dummy" \
            "AudioOutputMethod \"libao\"" >"$HOME/.config/speech-dispatcher/speechd.conf"
        rm -f "$ORCA_LOG"
        $ORCA_ISOLATE /usr/bin/python3 "'"$root"'/tools/orca_with_line_log.py" "$ORCA_LOG" \
            --user-prefs "$HOME/orca" >"$work/orca.out" 2>&1 &
        orca=$!
        orca_said() {
            echo "Orca said: $(tail -n 5 "$work/orca.out" | tr "\n" " ")(see $work/orca.out, $ORCA_LOG)"
        }
        # Orca turns the desktop'"'"'s accessibility on as it comes up.
        enabled=false
        for _ in $(seq 200); do
            if ! kill -0 "$orca" 2>/dev/null; then
                status=0
                wait "$orca" || status=$?
                echo "Orca did not start (exit status $status). $(orca_said)" >&2
                exit 2
            fi
            if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
                org.freedesktop.DBus.Properties.Get string:org.a11y.Status string:IsEnabled \
                2>/dev/null | grep -q "boolean true"; then
                enabled=true
                break
            fi
            sleep 0.1
        done
        if ! $enabled; then
            echo "Orca did not turn the accessibility of the desktop on within 20 s. $(orca_said)" >&2
            exit 2
        fi
        $BLACKJACK_START
        status=0
        /usr/bin/python3 "'"$root"'/tools/orca_hand.py" play "$work/table.json" || status=$?
        if ((status != 0)); then
            kill -0 "$orca" 2>/dev/null || echo "Orca stopped during the hand. $(orca_said)" >&2
            echo "The game said: $(tail -n 5 "$BLACKJACK_GAME_LOG" | tr "\n" " ")" >&2
        fi
        exit "$status"
    '
/usr/bin/python3 "$root/tools/orca_hand.py" check "$work/table.json" "$work/orca.log"
