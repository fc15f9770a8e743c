#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build of the game into a throw-away prefix and checks what a
# desktop takes from it: the program, a desktop entry and an AppStream file
# that pass their validators and point at each other, and the table icon at
# every size.
#
#   check_install.sh <build dir> <app id> <bin dir> <data dir> "<icon sizes>"
set -euo pipefail
build=$1 id=$2 bindir=$3 datadir=$4 sizes=$5

for tool in desktop-file-validate appstreamcli file; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: run scripts/install-deps.sh --tests" >&2
        exit 1
    fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

program=$prefix/$bindir/blackjack
desktop=$prefix/$datadir/applications/$id.desktop
metainfo=$prefix/$datadir/metainfo/$id.metainfo.xml

[[ -x $program ]] || fail "no program at $bindir/blackjack"
[[ -f $desktop ]] || fail "no desktop entry at $datadir/applications/$id.desktop"
[[ -f $metainfo ]] || fail "no AppStream file at $datadir/metainfo/$id.metainfo.xml"

if [[ -f $desktop ]]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
    entry() { sed -n "s/^$1=//p" "$desktop"; }
    [[ $(entry Name) == "Black Jack" ]] || fail "desktop entry Name is '$(entry Name)'"
    [[ $(entry Categories) == "Game;CardGame;" ]] || fail "desktop entry Categories is '$(entry Categories)'"
    [[ $(entry Icon) == "$id" ]] || fail "desktop entry Icon is '$(entry Icon)', not $id"
    [[ -n $(entry Comment) ]] || fail "desktop entry has no Comment"
    [[ -n $(entry Keywords) ]] || fail "desktop entry has no Keywords"
    exec_program=$(entry Exec | cut -d' ' -f1)
    [[ -x $prefix/$bindir/$exec_program ]] || fail "desktop entry starts '$exec_program', which is not installed"
fi

if [[ -f $metainfo ]]; then
    # Not even a pedantic hint (such as capitals in the id) may stay.
    report=$(appstreamcli validate --pedantic --strict --no-net "$metainfo") \
        || fail "appstreamcli rejects the AppStream file"
    echo "$report"
    if grep -q '^P:' <<<"$report"; then
        fail "appstreamcli has pedantic hints on the AppStream file"
    fi
    # The whole tree: the launchable desktop entry must be there and match.
    appstreamcli validate-tree --strict --no-net "$prefix" || fail "appstreamcli rejects the installed tree"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
        || fail "AppStream file does not launch $id.desktop"
fi

for size in $sizes; do
    icon=$prefix/$datadir/icons/hicolor/${size}x${size}/apps/$id.png
    if [[ ! -f $icon ]]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    description=$(file -b "$icon")
    [[ $description == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] \
        || fail "${size}x${size} icon is '$description'"
done

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree is complete and valid"
