#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a client of the game with the Orca screen reader listening, on a
# private virtual desktop (tests/atspi/desktop_session.sh), for the Orca tools
# (orca_hand.sh, orca_keys.sh). Orca's speech goes to a dispatcher with no
# voice; its debug log, written line by line, keeps every line it says
# ("SPEECH OUTPUT") in <work dir>/orca.log (ORCA_LOG for the client).
#
#   tools/orca_session.sh <game> <work dir> <client command> [arguments...]
#
# Orca comes up first and the game after, as on a player's desktop: the game
# turns its accessibility on because a screen reader asks for it. Exits with
# the client's status; 2 when Orca did not come up; 77 (a skip) when another
# Orca of this user runs and cannot be kept apart from this one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [[ ${1:-} != --in-session ]]; then
    game=$1
    work=$2
    shift 2
    command -v orca >/dev/null || { echo "orca is missing: run scripts/install-deps.sh --tests" >&2; exit 2; }

    # Orca 43 refuses to start while any other process named "orca" runs as
    # the same user ("pgrep -u $UID -x orca"), whatever its display, bus or
    # home: a maintainer's own Orca would keep this one from starting. So this
    # Orca runs in a process-id namespace of its own, where it sees only its
    # own processes (and where whatever it starts, such as its speech server,
    # ends with it). Where no such namespace can be made, it can still run
    # while no other Orca does.
    isolate=(unshare --pid --fork --mount-proc)
    [[ $(id -u) -eq 0 ]] || isolate=(unshare --map-current-user --pid --fork --mount-proc)
    if ! "${isolate[@]}" true 2>"$work/unshare.log"; then
        if pgrep -u "$(id -u)" -x orca >/dev/null; then
            echo "SKIPPED: Another screen reader process is already running for this session" \
                "(another Orca runs as this user, and a process-id namespace to keep this" \
                "Orca apart from it could not be made: $(tr '\n' ' ' <"$work/unshare.log"))"
            exit 77
        fi
        isolate=()
    fi

    BLACKJACK_START_GAME=later BLACKJACK_ACCESSIBILITY=auto \
        ORCA_LOG="$work/orca.log" ORCA_ISOLATE="${isolate[*]}" \
        exec "$root/tests/atspi/desktop_session.sh" "$game" "$work" \
        bash "$root/tools/orca_session.sh" --in-session "$@"
fi

# Inside the session: DISPLAY, the buses, $work and $BLACKJACK_START are set.
shift
mkdir -p "$HOME/.config/speech-dispatcher"
printf "%s\n" "AddModule \"dummy\" \"sd_dummy\" \"\"" "DefaultModule dummy" \
    "AudioOutputMethod \"libao\"" >"$HOME/.config/speech-dispatcher/speechd.conf"
rm -f "$ORCA_LOG"
# shellcheck disable=SC2086 # the isolating command, words or nothing
$ORCA_ISOLATE /usr/bin/python3 "$root/tools/orca_with_line_log.py" "$ORCA_LOG" \
    --user-prefs "$HOME/orca" >"$work/orca.out" 2>&1 &
orca=$!
orca_said() {
    echo "Orca said: $(tail -n 5 "$work/orca.out" | tr "\n" " ")(see $work/orca.out, $ORCA_LOG)"
}
# Orca turns the desktop's accessibility on as it comes up.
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
"$@" || status=$?
if ((status != 0)); then
    kill -0 "$orca" 2>/dev/null || echo "Orca stopped during the client's run. $(orca_said)" >&2
    echo "The game said: $(tail -n 5 "$BLACKJACK_GAME_LOG" | tr "\n" " ")" >&2
fi
exit "$status"
