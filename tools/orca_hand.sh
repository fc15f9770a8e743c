#!/usr/bin/env bash
# Plays one hand of Black Jack by keys with the Orca screen reader running, on
# a private virtual desktop, and checks from Orca's own record that the cards
# and the outcome sentence were spoken. Orca's speech goes nowhere: its debug
# log keeps every line it says ("SPEECH OUTPUT").
#
#   tools/orca_hand.sh [game] [work dir]
#
# The game defaults to build/test/app/blackjack; the work dir (default: a
# temporary one) keeps orca.log, the game's own output and the desktop's logs.
# Needs the packages of scripts/install-deps.sh --tests (orca among them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=${1:-$root/build/test/app/blackjack}
work=${2:-$(mktemp -d)}
[[ -x $game ]] || { echo "no game at $game: build it first" >&2; exit 2; }
command -v orca >/dev/null || { echo "orca is missing: run scripts/install-deps.sh --tests" >&2; exit 2; }
mkdir -p "$work"
work=$(realpath "$work")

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
        orca --replace --user-prefs "$HOME/orca" --debug-file "$ORCA_LOG" >"$work/orca.out" 2>&1 &
        for _ in $(seq 100); do
            grep -q "SPEECH OUTPUT" "$ORCA_LOG" 2>/dev/null && break
            sleep 0.1
        done
        $BLACKJACK_START
        /usr/bin/python3 "'"$root"'/tools/orca_hand.py"
    '
