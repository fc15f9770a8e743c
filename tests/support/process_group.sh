# SPDX-License-Identifier: GPL-3.0-or-later
# For the scripts that make a desktop of their own for a test (Xvfb, a window
# manager, buses, Wine): they run as the leader of a process group of their
# own, so that at their end everything they started stops, whatever it
# started in turn. Sourced by them.

# Runs the calling script again as the leader of a new process group, unless
# it is that already:   lead_own_process_group "$0" "$@"
lead_own_process_group() {
    if [[ ${BLACKJACK_GROUP_LEADER:-} != $$ ]]; then
        exec setsid --wait bash -c 'export BLACKJACK_GROUP_LEADER=$$; exec bash "$0" "$@"' "$@"
    fi
}

# Stops every other process of the group: asked first, then, for what is left
# 3 s later (a screen reader, say, may not stop when asked), killed. This shell
# ignores the signal and waits for its own children.
stop_process_group() {
    trap '' INT TERM
    kill -TERM -- -$$ 2>/dev/null || true
    local others
    for _ in $(seq 30); do
        others=$(pgrep -g $$ | grep -vx $$ || true)
        [[ -z $others ]] && break
        sleep 0.1
    done
    [[ -z $others ]] || kill -KILL $others 2>/dev/null || true
    wait 2>/dev/null || true
}
