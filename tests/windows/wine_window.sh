# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the tests that drive a Windows program under Wine on the
# virtual desktop of wine_desktop.sh; sourced by them.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The window of a program, once Wine has mapped it and the window manager
# has made it the active one (Wine may map a window more than once as it
# starts: a window found a moment too early is looked for again).
window_of() {
    local pid=$1 id=""
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
        id=$(xdotool search --onlyvisible --name '^Black Jack$' 2>/dev/null | tail -n1 || true)
        if [[ -n $id ]] && xdotool windowactivate --sync "$id" >/dev/null 2>&1; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window named \"Black Jack\" appeared within 60 s"
}

# The window named "Black Jack" as it is now: Wine may give it a new X
# window as it goes, and a search that meets a window as it is destroyed
# fails (BadWindow), so it is looked for again (5 s at most).
current_window() {
    local id=""
    for _ in $(seq 50); do
        id=$(xdotool search --onlyvisible --name '^Black Jack$' 2>/dev/null | tail -n1 || true)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window named \"Black Jack\" to act on"
}

# Ends a program of this shell as a player does, by Ctrl+X on its window, and
# sets `status` to its exit code. A key pressed while Wine is mapping the
# window afresh is lost, so a program still running 10 s later is given the
# window's focus and the key again (twice at most).
end_by_ctrl_x() {
    local pid=$1 id
    for attempt in 1 2 3; do
        if [[ $attempt -gt 1 ]]; then
            id=$(xdotool search --onlyvisible --name '^Black Jack$' 2>/dev/null | tail -n1 || true)
            [[ -n $id ]] && xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
        fi
        xdotool key --clearmodifiers ctrl+x
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break 2
            sleep 0.1
        done
        echo "no end 10 s after Ctrl+X (press $attempt); pressed again" >&2
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end on Ctrl+X"
    status=0
    wait "$pid" || status=$?
}
