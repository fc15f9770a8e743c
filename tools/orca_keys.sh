#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# With the Orca screen reader running on a private virtual desktop, counts how
# many tries of F10 and of short Alt presses open the table's menus, and
# records what Orca says as the Rules and About windows open (and how they
# close by keys); with --winner, plays the hand that reaches 5000 on the
# winning table (build/test/tools/blackjack_winning_table) and records what
# Orca says as the winner window opens. Orca's speech goes nowhere: its debug
# log, written line by line, keeps every line it says ("SPEECH OUTPUT").
#
#   tools/orca_keys.sh [--winner] [program] [work dir]
#
# BLACKJACK_TRIES sets the tries of each key (default 20). The program
# defaults to build/test/app/blackjack (the winning table with --winner); the
# work dir (default: a temporary one) keeps orca.log, facts.json, the
# program's own output and the desktop's logs.
# Needs the packages of scripts/install-deps.sh --tests (orca among them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
default=$root/build/test/app/blackjack
if [[ ${1:-} == --winner ]]; then
    export BLACKJACK_WINNER=1
    default=$root/build/test/tools/blackjack_winning_table
    shift
fi
game=${1:-$default}
work=${2:-$(mktemp -d)}
[[ -x $game ]] || { echo "no game at $game: build it first" >&2; exit 2; }
mkdir -p "$work"
work=$(realpath "$work")

"$root/tools/orca_session.sh" "$game" "$work" \
    /usr/bin/python3 "$root/tools/orca_keys.py" play "$work/facts.json"
/usr/bin/python3 "$root/tools/orca_keys.py" check "$work/facts.json"
