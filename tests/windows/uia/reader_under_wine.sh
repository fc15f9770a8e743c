#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a Windows screen reader (NVDA, Narrator) is told by the game, under
# Wine on a virtual desktop (run inside wine_desktop.sh):
#
#   reader_under_wine.sh <blackjack_scripted_table.exe> <uiautomationcore.dll>
#                        <blackjack_reader_request.exe> <work-folder>
#                        <web address> <mail address> <version>
#
# (the About window's addresses and the game's version, as the build sets them)
#
# The test has a Wine prefix of its own in the work folder, whose
# UIAutomationCore.dll is the recording stand-in: every event, property
# change and notification the game raises through UI Automation is logged
# (uia.log in the work folder). The real table with two chosen hands is
# played by real key presses only, one step at a time, each step waiting
# until the table has taken it and its news has been logged:
#
# 1. a reader attaches (one request for the window's root element), then asks
#    three times more, then once with the "Juego" menu open (F10, Escape);
# 2. hand 1: Tab to "Apuesta" and to the chips, Space on the chips of 1 and 5,
#    Tab to "Repartir", Enter; a reader browses the table (the stand-in
#    writes down every element it can reach); Enter on "Pedir", Tab to
#    "Parar", then a reader presses "Parar" and at once "Pedir" (UI
#    Automation Invoke, both within 100 ms): only the stand may count; Enter
#    on "Continuar";
# 3. hand 2: Space on the chip of 1, Tab to "Repartir", Enter, Enter on
#    "Pedir": the player passes 21 and the hand ends by itself; "Continuar";
# 4. "Reglas" from the "Ayuda" menu by keys, browsed by a reader (the
#    stand-in writes its tree down), closed by Escape; "Acerca de", closed by
#    Enter on its "Aceptar";
# 5. a reader tries to put the focus on every element that says it cannot
#    take it, and to maximize the table; the table is browsed again;
# 6. Ctrl+X ends the table, which must exit with 0.
#
# check_reader_log.py then checks the log against what a reader must hear
# and prints the news of both hands next to the focus events.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run=$here/../../../tools/wine_run.sh
scripted=$(realpath "$1")
recorder=$(realpath "$2")
request=$(realpath "$3")
work=$(realpath -m "$4")
about=("$5" "$6" "$7")
mkdir -p "$work"

# shellcheck source=../wine_window.sh
source "$here/../wine_window.sh"

# --- The test's own Wine prefix, with the stand-in as UIAutomationCore.dll.
prefix=$work/prefix
export BLACKJACK_WINEPREFIX=$prefix
"$wine_run" cmd /c exit 0 >"$work/prefix.log" 2>&1 || {
    cat "$work/prefix.log" >&2
    fail "the test's Wine prefix could not be made"
}
system32=$prefix/drive_c/windows/system32
[[ -d $system32 ]] || fail "the Wine prefix has no system32 folder"
cp "$recorder" "$system32/uiautomationcore.dll"
export BLACKJACK_WINE_DLL_OVERRIDES="uiautomationcore=n"
windows_path() {
    WINEPREFIX=$prefix winepath -w "$1" 2>/dev/null
}

log=$work/uia.log
marks=$work/marks.txt
layout=$work/layout.txt
record=$work/record.txt
rm -f "$log" "$marks" "$layout" "$record" "$work/request.out"
BLACKJACK_UIA_LOG=$(windows_path "$log")
export BLACKJACK_UIA_LOG
[[ -n $BLACKJACK_UIA_LOG ]] || fail "winepath gave no Windows path for the log"

"$wine_run" "$scripted" -platform windows "$(windows_path "$layout")" "$(windows_path "$record")" \
    >"$work/scripted.out" 2>"$work/scripted.err" &
table_pid=$!
window_of "$table_pid" >/dev/null

# --- Reading the table's record and the log.

state() {
    [[ -f $record ]] && tr -d '\r' <"$record" 2>/dev/null || true
}
# Whether every pattern matches a line of the record.
shows() {
    local now pattern
    now=$(state)
    for pattern in "$@"; do
        grep -qE -- "$pattern" <<<"$now" || return 1
    done
}
alive() {
    kill -0 "$table_pid" 2>/dev/null || fail "the scripted table ended unexpectedly"
}
wait_for() {
    for _ in $(seq 300); do
        shows "$@" && return 0
        alive
        sleep 0.05
    done
    state >&2
    fail "the table never showed $*"
}
lines() {
    local count
    count=0
    [[ -f $log ]] && count=$(wc -l <"$log" 2>/dev/null)
    echo "${count:-0}"
}
# Notes where the log stands as a step starts; the checks find each step's
# events after its mark.
mark() {
    current_mark=$(lines)
    printf '%s\t%s\n' "$1" "$current_mark" >>"$marks"
}
# The log's lines after a mark.
since() {
    [[ -f $log ]] && tail -n +"$(( $1 + 1 ))" "$log" | tr -d '\r' || true
}
# Waits up to `limit` seconds until the log has, after the current mark, a
# line for which the awk condition holds (fields: $2 what, $3... the rest).
# Returns 1 when it never comes: the checks report what is missing.
log_has() {
    local limit=$1 condition=$2
    for _ in $(seq $(( limit * 20 ))); do
        since "$current_mark" | awk -F'\t' "$condition { found = 1 } END { exit !found }" && return 0
        alive
        sleep 0.05
    done
    return 1
}
# A focus event for the element named $1 after the current mark.
focus_logged() {
    log_has 10 "\$2 == \"focus\" && \$4 == \"$1\"" ||
        echo "no focus event for \"$1\" within 10 s" >&2
}
# The step's news: a notification after the current mark.
news_logged() {
    log_has "$news_limit" '$2 == "notification"' ||
        echo "no notification within $news_limit s after step $step" >&2
}
# Waits until nothing has been logged for a second: what a step or a request
# brings has all come.
quiet() {
    local size before=-1 still=0
    for _ in $(seq 300); do
        size=$(stat -c %s "$log" 2>/dev/null || echo 0)
        if [[ $size == "$before" ]]; then
            still=$(( still + 1 ))
            [[ $still -ge 20 ]] && return 0
        else
            still=0
            before=$size
        fi
        alive
        sleep 0.05
    done
    fail "the log never came to rest"
}

# A real key press (XTest) to the active window, as step $step, then waits
# until the table shows every pattern. A key pressed while Wine maps a window
# afresh can be lost: when the table still shows exactly what it showed
# before 10 s later, the key is pressed again (twice at most).
press() {
    local key=$1 before attempt
    shift
    before=$(state)
    for attempt in 1 2 3; do
        xdotool key --clearmodifiers "$key"
        for _ in $(seq 200); do
            shows "$@" && return 0
            alive
            sleep 0.05
        done
        if [[ $(state) != "$before" ]]; then
            state >&2
            fail "step $step: after $key the table does not show $*"
        fi
        echo "step $step: the table did not take $key (press $attempt); pressed again" >&2
    done
    fail "step $step: the table never took $key"
}
# One step: a mark, the key, the table's answer.
step() {
    step=$1
    shift
    mark "$step"
    press "$@"
}
# Asks as a reader does when it meets the window; every request must be
# answered.
reader_request() {
    "$wine_run" "$request" "$@" >>"$work/request.out" 2>&1 ||
        fail "the reader's request (${*:-once}) was not answered: $(tail -n 3 "$work/request.out")"
}

# A piece of news takes the game a pause of a quarter second at most once
# the table has taken the step; a missing piece is reported by the checks.
news_limit=6
step=start
current_mark=0
wait_for '^money=300$' '^focus=txtMoney$' '^window=frmZarn$'

# --- 1. A reader attaches, asks again, and asks with the menu open.
mark first-request
reader_request
focus_logged "Tu dinero"
quiet
mark more-requests
reader_request --count 3
quiet
step menu-open F10 '^popup=Game:NewGame$'
quiet
mark menu-request
reader_request
quiet
step menu-close Escape '^popup=$'
# The menu bar may keep the keyboard once the menu is closed: a second
# Escape gives it back to the table.
for _ in $(seq 40); do
    shows '^focus=txtMoney$' && break
    sleep 0.05
done
if ! shows '^focus=txtMoney$'; then
    step menu-leave Escape '^focus=txtMoney$'
fi
quiet

# --- 2. Hand 1.
step h1-tab-bet Tab '^focus=txtBet$'
focus_logged "Apuesta"
step h1-tab-chip1 Tab '^focus=imgCoin1$'
focus_logged "Ficha de 1"
step h1-bet1 space '^bet=1$' '^money=299$'
news_logged
step h1-tab-chip5 Tab '^focus=imgCoin2$'
focus_logged "Ficha de 5"
step h1-bet5 space '^bet=6$' '^money=294$'
news_logged
step h1-tab-chip10 Tab '^focus=imgCoin3$'
focus_logged "Ficha de 10"
step h1-tab-chip15 Tab '^focus=imgCoin4$'
focus_logged "Ficha de 15"
step h1-tab-chip20 Tab '^focus=imgCoin5$'
focus_logged "Ficha de 20"
step h1-tab-deal Tab '^focus=cmd2$'
focus_logged "Repartir"
step h1-deal Return '^focus=cmdHit$' '^places=2,6,7$'
focus_logged "Pedir"
news_logged
quiet
mark tree-hand
reader_request --command tree:hand
quiet
step h1-hit Return '^places=2,6,7,8$'
news_logged
step h1-tab-stand Tab '^focus=cmdStand$'
focus_logged "Parar"
step=h1-stand
mark h1-stand
reader_request --command 'invoke:Parar;Pedir'
wait_for '^focus=cmdContinue$' '^outcome=Ganaste' '^money=306$'
focus_logged "Continuar"
news_logged
quiet
step h1-continue Return '^focus=imgCoin1$' '^places=$'
focus_logged "Ficha de 1"
quiet

# --- 3. Hand 2: the hit passes 21 and the hand ends by itself.
step h2-bet1 space '^bet=1$' '^money=305$'
news_logged
step h2-tab-chip5 Tab '^focus=imgCoin2$'
focus_logged "Ficha de 5"
step h2-tab-chip10 Tab '^focus=imgCoin3$'
focus_logged "Ficha de 10"
step h2-tab-chip15 Tab '^focus=imgCoin4$'
focus_logged "Ficha de 15"
step h2-tab-chip20 Tab '^focus=imgCoin5$'
focus_logged "Ficha de 20"
step h2-tab-deal Tab '^focus=cmd2$'
focus_logged "Repartir"
step h2-deal Return '^focus=cmdHit$' '^places=2,6,7$'
focus_logged "Pedir"
news_logged
step h2-hit Return '^focus=cmdContinue$' '^outcome=Perdiste' '^enabled=cmdContinue$'
focus_logged "Continuar"
news_logged
quiet
step h2-continue Return '^focus=imgCoin1$' '^places=$'
focus_logged "Ficha de 1"
quiet

# --- 4. The side windows, from the "Ayuda" menu by keys.
step rules-menu F10 '^popup=Game:NewGame$'
step rules-menu-help Right '^popup=Help:Reglasz$'
quiet
step rules-open Return '^window=frmRules$' '^focus=cmdOk$'
focus_logged "Aceptar"
news_logged
quiet
reader_request --title Reglas --command tree:rules
quiet
step rules-close Escape '^window=frmZarn$' '^focus=imgCoin1$'
focus_logged "Ficha de 1"
quiet
step about-menu F10 '^popup=Game:NewGame$'
step about-menu-help Right '^popup=Help:Reglasz$'
step about-menu-about Down '^popup=Help:About$'
quiet
step about-open Return '^window=frmAcerca$' '^focus=cmdOk$'
focus_logged "Aceptar"
news_logged
quiet
step about-close Return '^window=frmZarn$' '^focus=imgCoin1$'
focus_logged "Ficha de 1"
quiet

# --- 5. A reader that tries what a player cannot do.
mark probes
reader_request --command setfocus-unfocusable
reader_request --command maximize
quiet
reader_request --command tree:after-probes
quiet
shows '^focus=imgCoin1$' '^window=frmZarn$' ||
    probe_failure="after the probes the table shows $(state | grep -E '^(focus|window)=' | tr '\n' ' ')"
mark end

# --- 5. The end, by Ctrl+X.
end_by_ctrl_x "$table_pid"
[[ $status -eq 0 ]] || fail "the scripted table ended with exit code $status"
echo "The table was played by keys and ended by Ctrl+X with exit code 0; the log is $log"

# What a reader browsing the table finds, for comparing one build with another.
awk -F'\t' '$2 == "tree"' "$log" | cut -f3- >"$work/tree.txt"
echo "The table's tree as a reader finds it: $work/tree.txt"
checked=0
python3 "$here/check_reader_log.py" "$log" "$marks" "${about[@]}" || checked=$?
if [[ -n ${probe_failure:-} ]]; then
    echo "FAIL: $probe_failure, not the focus on \"Ficha de 1\" of the table" >&2
    exit 1
fi
exit "$checked"
