#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer under Wine (run inside wine_desktop.sh):
#
#   installer_under_wine.sh <blackjack-VERSION-setup.exe> <version> <installer.nsi> <work-folder>
#
# installer.nsi is the script the installer was made from, with its files:
# from it the test makes a newer installer whose game differs.
#
# - The installer and its uninstaller ask for no elevation of their own.
# - "setup.exe /S" by an administrator (Wine's user is one) installs for
#   everyone: Program Files, all users' Start menu, the entry under HKLM.
# - A newer installer run silently while the game is open, with a side window
#   that keeps it running without the table: the game is asked to end and
#   ends by itself (exit code 0) before its files are replaced; the update
#   keeps the installation's mode and folder, with one entry, the new version.
# - A game that does not end in time: the installer gives up, exit code 3,
#   nothing replaced.
# - "setup.exe /S /CurrentUser" beside it: the player's own programs folder
#   and Start menu, the entry under HKCU, nothing changed for everyone, and
#   the game for everyone, open meanwhile, left open; the game it installed
#   starts and ends on Ctrl+X.
# - Each uninstaller removes its own installation and leaves the other's.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run=$here/../../tools/wine_run.sh
setup=$(realpath "$1")
version=$2
nsi=$(realpath "$3")
work=$(realpath -m "$4")
# shellcheck source=wine_window.sh
source "$here/wine_window.sh"

[[ -f $setup ]] || fail "no installer at $setup (build the target blackjack_windows_dist)"
[[ -f $nsi ]] || fail "no installer script at $nsi (build the target blackjack_windows_dist)"
mkdir -p "$work"
started=$SECONDS

# The prefix tools/wine_run.sh uses; running anything through it makes it.
"$wine_run" cmd /c exit 0
prefix=${BLACKJACK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/blackjack/wine}
export WINEPREFIX=$prefix WINEDEBUG=-all
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\BlackJack'

# The Unix path of a folder Windows names by an environment variable.
windows_folder() {
    local path
    path=$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')
    [[ $path == [A-Z]:\\* ]] || fail "Wine names no folder %$1% ('$path')"
    winepath -u "$path" 2>/dev/null
}
everyone=$prefix/drive_c/Program\ Files/Black\ Jack
everyone_shortcut="$(windows_folder ProgramData)/Microsoft/Windows/Start Menu/Programs/Black Jack.lnk"
own=$(windows_folder LOCALAPPDATA)/Programs/Black\ Jack
own_shortcut="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Black Jack.lnk"

# A value of the game's uninstall key in a hive (HKLM, HKCU). "wine reg" now
# and then answers nothing while a Wine server ends and the next starts: it
# is asked again.
query() {
    local answer=""
    for _ in 1 2 3 4 5; do
        answer=$(wine reg query "$1\\$key" /v "$2" /reg:64 2>/dev/null | tr -d '\r' |
            sed -n "s/^ *$2 *REG_[A-Z_]* *//p") || true
        [[ -n $answer ]] && break
        sleep 1
    done
    echo "$answer"
}

# The hive's file as Wine saved it when its server ended.
saved_file() {
    case $1 in
    HKLM) echo "$prefix/system.reg" ;;
    HKCU) echo "$prefix/user.reg" ;;
    esac
}

# Whether the key is in the hive as Wine saved it, and a value of it there.
saved_key() {
    grep -qF "[${key//\\/\\\\}]" "$(saved_file "$1")"
}
saved_value() {
    awk -v section="[${key//\\/\\\\\\\\}]" -v name="\"$2\"=" '
        index($0, section) == 1 { inside = 1; next }
        /^\[/ { inside = 0 }
        inside && index($0, name) == 1 { print substr($0, length(name) + 1); exit }
    ' "$(saved_file "$1")"
}

# The key and its entry in "Apps & features" as the installer of that
# version writes it, for the installation in a folder (Windows' path).
check_entry() {
    local hive=$1 folder=$2 expected_version=$3 name
    saved_key "$hive" || fail "no entry for the game in Apps & features under $hive"
    declare -A entry
    for name in DisplayName DisplayVersion Publisher DisplayIcon InstallLocation UninstallString \
                QuietUninstallString URLInfoAbout NoModify NoRepair EstimatedSize; do
        entry[$name]=$(query "$hive" "$name")
    done
    [[ ${entry[DisplayName]} == "Black Jack" ]] || fail "$hive: DisplayName is '${entry[DisplayName]}'"
    [[ ${entry[DisplayVersion]} == "$expected_version" ]] ||
        fail "$hive: DisplayVersion is '${entry[DisplayVersion]}', not $expected_version"
    [[ -n ${entry[Publisher]} ]] || fail "$hive: no Publisher"
    [[ ${entry[DisplayIcon]} == "$folder\\blackjack.exe,0" ]] ||
        fail "$hive: DisplayIcon is '${entry[DisplayIcon]}'"
    [[ ${entry[InstallLocation]} == "$folder" ]] ||
        fail "$hive: InstallLocation is '${entry[InstallLocation]}', not $folder"
    [[ ${entry[UninstallString]} == "\"$folder\\uninstall.exe\"" ]] ||
        fail "$hive: UninstallString is '${entry[UninstallString]}'"
    [[ ${entry[QuietUninstallString]} == "\"$folder\\uninstall.exe\" /S" ]] ||
        fail "$hive: QuietUninstallString is '${entry[QuietUninstallString]}'"
    [[ ${entry[URLInfoAbout]} == http* ]] || fail "$hive: URLInfoAbout is '${entry[URLInfoAbout]}'"
    [[ ${entry[NoModify]} == 0x1 && ${entry[NoRepair]} == 0x1 ]] ||
        fail "$hive: NoModify '${entry[NoModify]}', NoRepair '${entry[NoRepair]}'"
    local size=${entry[EstimatedSize]}
    [[ $size =~ ^0x[0-9a-f]+$ && $((size)) -gt 0 ]] || fail "$hive: EstimatedSize is '$size'"
    # The saved hive agrees with what Wine answers.
    [[ $(saved_value "$hive" DisplayVersion) == "\"$expected_version\"" ]] ||
        fail "$hive as saved: DisplayVersion is $(saved_value "$hive" DisplayVersion)"
    echo "  $hive\\$key: ${entry[DisplayName]} ${entry[DisplayVersion]} by ${entry[Publisher]}, $((size)) KB, in $folder"
}

# Exactly the installations named (everyone, own) are there, whole, and no
# trace of the others.
check_installed() {
    local name folder shortcut hive
    for name in everyone own; do
        if [[ $name == everyone ]]; then
            folder=$everyone shortcut=$everyone_shortcut hive=HKLM
        else
            folder=$own shortcut=$own_shortcut hive=HKCU
        fi
        if [[ " $* " == *" $name "* ]]; then
            for file in blackjack.exe LICENSE.txt uninstall.exe; do
                [[ -f "$folder/$file" ]] || fail "no $file in $folder"
            done
            [[ -f $shortcut ]] || fail "no Start-menu shortcut at $shortcut"
        else
            [[ ! -e $folder ]] || fail "$folder is there: $(ls -A "$folder" | tr '\n' ' ')"
            [[ ! -e $shortcut ]] || fail "a shortcut is left at $shortcut"
            if saved_key "$hive" || wine reg query "$hive\\$key" /reg:64 >/dev/null 2>&1; then
                fail "an entry in Apps & features is left under $hive"
            fi
        fi
    done
    # One entry for each installation, whichever hive and key.
    local entries
    entries=$(cat "$prefix/system.reg" "$prefix/user.reg" | grep -c '^"DisplayName"="Black Jack"$' || true)
    [[ $entries -eq $# ]] || fail "$entries entries named Black Jack in Apps & features, not $#"
}

# Runs an installer or uninstaller, waits for all it started, and sets
# `status` to its exit code.
run() {
    status=0
    "$wine_run" "$@" || status=$?
    wineserver -w
}

# Everything of the installations for everyone: files with their contents,
# the shortcut, the saved key; a per-user installation must change none of it.
everyone_state() {
    (cd "$everyone" && sha256sum ./*) 2>/dev/null || true
    sha256sum "$everyone_shortcut" 2>/dev/null || true
    awk -v section="[${key//\\/\\\\\\\\}]" 'index($0, section) == 1 { inside = 1; next }
        /^\[/ { inside = 0 } inside' "$prefix/system.reg"
}

# Opens the Rules window of a game of this shell by the keyboard, as a
# player does from the table, and waits for it. By then the game's event
# loop runs, and with it the window an installer asks it to end by.
open_rules() {
    local table
    table=$(window_of "$1")
    for attempt in 1 2 3; do
        xdotool windowactivate --sync "$table" >/dev/null 2>&1 || true
        xdotool key --clearmodifiers F10 Right Return
        for _ in $(seq 100); do
            xdotool search --onlyvisible --name '^Reglas$' >/dev/null 2>&1 && return 0
            sleep 0.1
        done
        echo "no Rules window 10 s after F10, Right, Enter (try $attempt); tried again" >&2
        xdotool key --clearmodifiers Escape Escape
    done
    fail "the Rules window did not open"
}

# The Windows path of a Unix one.
windows_path() {
    winepath -w "$1" 2>/dev/null | tr -d '\r'
}

# --- From a clean slate ---------------------------------------------------

for folder in "$everyone" "$own"; do
    if [[ -e $folder ]]; then
        run "$folder/uninstall.exe" /S
        rm -rf "$folder"
    fi
done
wine reg delete "HKLM\\$key" /f /reg:64 >/dev/null 2>&1 || true
wine reg delete "HKCU\\$key" /f /reg:64 >/dev/null 2>&1 || true
rm -f "$everyone_shortcut" "$own_shortcut"
wineserver -w
check_installed

# --- No elevation asked by the installer or its uninstaller ----------------

# The level a Windows program asks for in its manifest.
requested_level() {
    wrestool -x --raw -t 24 "$1" 2>/dev/null | tr -d '\r\n' |
        sed -n 's/.*<requestedExecutionLevel[^>]*level="\([A-Za-z]*\)".*/\1/p'
}
level=$(requested_level "$setup")
[[ $level == asInvoker ]] || fail "the installer's manifest asks for '$level', not asInvoker"
echo "The installer's manifest asks for no elevation (asInvoker)."

# --- For everyone: a silent install by an administrator --------------------

run "$setup" /S
[[ $status -eq 0 ]] || fail "setup.exe /S ended with exit code $status"
echo "setup.exe /S by an administrator installed for everyone:"
check_entry HKLM "$(windows_path "$everyone")" "$version"
check_installed everyone
level=$(requested_level "$everyone/uninstall.exe")
[[ $level == asInvoker ]] || fail "the uninstaller's manifest asks for '$level', not asInvoker"
echo "  files in C:\\Program Files\\Black Jack, all users' Start menu; the uninstaller asks for no elevation"

# --- An update while the game is open --------------------------------------

# A newer version from the same files, its game told apart by a few bytes
# past the program's end (which Windows does not load).
newer=${version%.*}.$(( ${version##*.} + 1 ))
cp "$everyone/blackjack.exe" "$work/blackjack-installed.exe"
{ cat "$work/blackjack-installed.exe"; printf 'Black Jack %s' "$newer"; } >"$work/blackjack-newer.exe"
# zlib: made in a few seconds; the test is not about the compression. The
# script names the files it packs as they lie beside it.
make_newer() {
    (cd "$(dirname "$nsi")" && makensis -V1 -NOCD '-XSetCompressor /FINAL zlib' -DVERSION="$newer" \
        -DGAME_EXE="$work/blackjack-newer.exe" -DSETUP_FILE="$work/$1" "${@:2}" "$nsi") ||
        fail "makensis could not make $1"
}
make_newer setup-newer.exe
# The same, waiting 4 s instead of 20 for a game that does not end.
make_newer setup-newer-impatient.exe -DGAME_END_LIMIT_MS=4000
cp "$everyone/uninstall.exe" "$work/uninstall-installed.exe"

"$wine_run" "$everyone/blackjack.exe" >"$work/game-update.log" 2>&1 &
game=$!
# The Rules window keeps the game running when the table alone is closed.
open_rules "$game"
echo "The installed game is open, with its Rules window."

# While the game runs, its program must stay the one it was started from:
# a new program seen while the game is still there after is a fault.
rm -f "$work/replaced-while-running"
(
    while kill -0 "$game" 2>/dev/null; do
        if ! cmp -s "$everyone/blackjack.exe" "$work/blackjack-installed.exe" &&
            kill -0 "$game" 2>/dev/null; then
            touch "$work/replaced-while-running"
        fi
        sleep 0.1
    done
) &
watcher=$!

# Not run(): Wine's server stays while a game does, so a game left open
# fails the test here instead of holding it.
status=0
"$wine_run" "$work/setup-newer.exe" /S || status=$?
for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game" 2>/dev/null &&
    fail "the game is still running after the update (setup.exe ended with exit code $status)"
wineserver -w
[[ $status -eq 0 ]] || fail "the newer setup.exe /S over the open game ended with exit code $status"
game_status=0
wait "$game" || game_status=$?
wait "$watcher" || true
[[ $game_status -eq 0 ]] || fail "the game ended with exit code $game_status, not 0: it did not end by itself"
[[ ! -e $work/replaced-while-running ]] || fail "the game's program was replaced while the game was running"
xdotool search --onlyvisible --name '^Reglas$' >/dev/null 2>&1 && fail "the Rules window is still open"
cmp -s "$everyone/blackjack.exe" "$work/blackjack-newer.exe" || fail "the update did not replace blackjack.exe"
cmp -s "$everyone/uninstall.exe" "$work/uninstall-installed.exe" && fail "the update did not replace uninstall.exe"
echo "The newer installer ($newer) asked the open game to end; it ended by itself (exit code 0), then:"
check_entry HKLM "$(windows_path "$everyone")" "$newer"
check_installed everyone

# --- A game that does not end -----------------------------------------------

"$wine_run" "$everyone/blackjack.exe" >"$work/game-stopped.log" 2>&1 &
game=$!
# Stopped once it can be asked, it cannot answer; it is let go again after
# the installer gave up.
open_rules "$game"
kill -STOP "$game"
cp "$everyone/blackjack.exe" "$work/blackjack-before.exe"
began=$SECONDS
# Not run(): Wine's server stays while the stopped game does.
status=0
"$wine_run" "$work/setup-newer-impatient.exe" /S || status=$?
kill -CONT "$game"
[[ $status -eq 3 ]] || fail "over a game that does not end, setup.exe /S ended with exit code $status, not 3"
cmp -s "$everyone/blackjack.exe" "$work/blackjack-before.exe" || fail "blackjack.exe was changed although the game did not end"
# Not at once, as over a game it found no window of: it asked, and waited.
waited=$((SECONDS - began))
[[ $waited -ge 3 ]] || fail "the installer gave up after $waited s, without waiting for the game"
echo "Over a game that did not end, the installer gave up after $waited s (exit code 3), nothing replaced."
# Let go, it finds the requests it was sent waiting for it, and ends.
for _ in $(seq 300); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game" 2>/dev/null && fail "the game let go did not end on the requests it was sent"
status=0
wait "$game" || status=$?
[[ $status -eq 0 ]] || fail "the game let go ended with exit code $status"
wineserver -w

# --- Just for me, beside the installation for everyone ----------------------

# The game for everyone stays open: it holds none of the files installed.
"$wine_run" "$everyone/blackjack.exe" >"$work/game-everyone.log" 2>&1 &
game=$!
window_of "$game" >/dev/null
before=$(everyone_state)
status=0
"$wine_run" "$setup" /S /CurrentUser || status=$?
[[ $status -eq 0 ]] || fail "setup.exe /S /CurrentUser ended with exit code $status"
kill -0 "$game" 2>/dev/null || fail "the per-user install closed the game installed for everyone"
end_by_ctrl_x "$game"
[[ $status -eq 0 ]] || fail "the game for everyone ended with exit code $status"
wineserver -w
echo "setup.exe /S /CurrentUser installed just for the player:"
check_entry HKCU "$(windows_path "$own")" "$version"
check_installed everyone own
level=$(requested_level "$own/uninstall.exe")
[[ $level == asInvoker ]] || fail "the per-user uninstaller's manifest asks for '$level', not asInvoker"
[[ $(everyone_state) == "$before" ]] || fail "the per-user install changed the installation for everyone"
echo "  files in %LOCALAPPDATA%\\Programs\\Black Jack, the player's own Start menu; nothing for everyone changed"

"$wine_run" "$own/blackjack.exe" >"$work/game-own.log" 2>&1 &
game=$!
window_of "$game" >/dev/null
end_by_ctrl_x "$game"
[[ $status -eq 0 ]] || fail "the game installed just for the player ended with exit code $status"
echo "The game installed just for the player started and ended on Ctrl+X."

# --- Each uninstaller removes its own installation --------------------------

# The uninstaller copies itself away and goes on from there: run() waits for it.
run "$own/uninstall.exe" /S
[[ $status -eq 0 ]] || fail "the per-user uninstaller ended with exit code $status"
check_installed everyone
[[ $(everyone_state) == "$before" ]] || fail "the per-user uninstaller changed the installation for everyone"
echo "The per-user uninstaller removed its installation and left everyone's."

run "$everyone/uninstall.exe" /S
[[ $status -eq 0 ]] || fail "the uninstaller for everyone ended with exit code $status"
check_installed
echo "The uninstaller for everyone removed its installation: nothing left behind."
echo "The installer's checks took $((SECONDS - started)) s."
