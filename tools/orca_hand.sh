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
mkdir -p "$work"
work=$(realpath "$work")

"$root/tools/orca_session.sh" "$game" "$work" \
    /usr/bin/python3 "$root/tools/orca_hand.py" play "$work/table.json"
/usr/bin/python3 "$root/tools/orca_hand.py" check "$work/table.json" "$work/orca.log"
