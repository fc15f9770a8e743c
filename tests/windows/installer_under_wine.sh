#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer under Wine (run inside wine_desktop.sh):
#
#   installer_under_wine.sh <blackjack-VERSION-setup.exe> <version>
#
# "setup.exe /S" installs the game into Program Files with a Start-menu
# shortcut and its entry in "Apps & features"; the installed game starts and
# ends on Ctrl+X; the uninstaller leaves nothing of it behind.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run=$here/../../tools/wine_run.sh
setup=$(realpath "$1")
version=$2
# shellcheck source=wine_window.sh
source "$here/wine_window.sh"

[[ -f $setup ]] || fail "no installer at $setup (build the target blackjack_windows_dist)"

# The prefix tools/wine_run.sh uses; running anything through it makes it.
"$wine_run" cmd /c exit 0
prefix=${BLACKJACK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/blackjack/wine}
export WINEPREFIX=$prefix WINEDEBUG=-all
folder="$prefix/drive_c/Program Files/Black Jack"
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Black Jack.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\BlackJack'

# A value of the game's uninstall key. "wine reg" now and then answers
# nothing while a Wine server ends and the next starts: it is asked again.
query() {
    local answer=""
    for _ in 1 2 3 4 5; do
        answer=$(wine reg query "$key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' |
            sed -n "s/^ *$1 *REG_[A-Z_]* *//p") || true
        [[ -n $answer ]] && break
        sleep 1
    done
    echo "$answer"
}

# Whether the key is in the registry as Wine saved it when its server ended.
saved_key() {
    grep -qF '[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BlackJack]' "$prefix/system.reg"
}

# A game left from an earlier run would make the checks below meaningless.
if [[ -e $folder ]]; then
    "$wine_run" "$folder/uninstall.exe" /S || true
    wineserver -w
    rm -rf "$folder"
fi

"$wine_run" "$setup" /S || fail "setup.exe /S ended with exit code $?"
wineserver -w
for file in blackjack.exe LICENSE.txt uninstall.exe; do
    [[ -f "$folder/$file" ]] || fail "the installer did not install $file into Program Files"
done
[[ -f $shortcut ]] || fail "the installer made no Start-menu shortcut"
echo "Installed into C:\\Program Files\\Black Jack, with a Start-menu shortcut."

saved_key || fail "no entry for the game in Apps & features"
declare -A entry
for name in DisplayName DisplayVersion Publisher DisplayIcon UninstallString EstimatedSize; do
    entry[$name]=$(query "$name")
done
[[ ${entry[DisplayName]} == "Black Jack" ]] || fail "DisplayName is '${entry[DisplayName]}'"
[[ ${entry[DisplayVersion]} == "$version" ]] || fail "DisplayVersion is '${entry[DisplayVersion]}'"
[[ -n ${entry[Publisher]} ]] || fail "no Publisher"
[[ ${entry[DisplayIcon]} == *'\blackjack.exe,0' ]] || fail "DisplayIcon is '${entry[DisplayIcon]}'"
[[ ${entry[UninstallString]} == *'\uninstall.exe"' ]] || fail "UninstallString is '${entry[UninstallString]}'"
size=${entry[EstimatedSize]}
[[ $size =~ ^0x[0-9a-f]+$ && $((size)) -gt 0 ]] || fail "EstimatedSize is '$size'"
echo "Apps & features: ${entry[DisplayName]} ${entry[DisplayVersion]} by ${entry[Publisher]}, $((size)) KB"

# The installed game starts and ends as a player ends it.
"$wine_run" "$folder/blackjack.exe" >"${TMPDIR:-/tmp}/blackjack-installed.$$.log" 2>&1 &
game=$!
window_of "$game" >/dev/null
end_by_ctrl_x "$game"
rm -f "${TMPDIR:-/tmp}/blackjack-installed.$$.log"
[[ $status -eq 0 ]] || fail "the installed game ended with exit code $status"
echo "The installed game started and ended on Ctrl+X."

# The uninstaller copies itself away and goes on from there: wait for it.
"$wine_run" "$folder/uninstall.exe" /S || fail "the uninstaller ended with exit code $?"
wineserver -w
[[ ! -e $folder ]] || fail "the uninstaller left $(ls -A "$folder" | tr '\n' ' ')in Program Files"
[[ ! -e $shortcut ]] || fail "the uninstaller left the Start-menu shortcut"
if saved_key || wine reg query "$key" /reg:64 >/dev/null 2>&1; then
    fail "the uninstaller left the entry in Apps & features"
fi
echo "Uninstalled: nothing left behind."
