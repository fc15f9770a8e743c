#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build of the game, checks its control
# fields, unpacks it into a throw-away root and starts the game from there on
# the offscreen platform: after a few seconds it must still be running and
# must not have printed a single line.
#
#   check_deb.sh <build dir> <app id> <version> "<icon sizes>"
set -euo pipefail
build=$1 id=$2 version=$3 sizes=$4

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: run scripts/install-deps.sh --tests" >&2
        exit 1
    fi
done

work=$(mktemp -d)
game=
cleanup() {
    if [[ -n $game ]]; then
        kill "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "cpack failed" >&2
    exit 1
fi
deb=$work/out/blackjack_${version}_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
    ls "$work/out" >&2
    echo "no package named $(basename "$deb")" >&2
    exit 1
fi

echo "--- control fields"
dpkg-deb -f "$deb" | tee "$work/control"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == blackjack ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) == ?*" <"?*@?*">" ]] || fail "Maintainer is '$(field Maintainer)'"
depends=$(field Depends)
# Computed from the program's libraries, not written by hand.
[[ $depends =~ (^|, )libqt6widgets6( |,|$) ]] || fail "Depends lacks libqt6widgets6: $depends"
[[ $depends =~ (^|, )libc6( |,|$) ]] || fail "Depends lacks libc6: $depends"
[[ $depends =~ (^|, )fonts-liberation(,|$) ]] || fail "Depends lacks fonts-liberation: $depends"
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 2 ]] || fail "Description has no long text: $description"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/blackjack "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml"; do
    [[ -f $root/$file ]] || fail "package lacks /$file"
done
for size in $sizes; do
    [[ -f $root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png ]] || fail "package lacks the ${size}x${size} icon"
done

if [[ -x $root/usr/bin/blackjack ]]; then
    # A clean session of its own: nothing of the test runner's environment
    # (logging rules, scaling) may hide or cause a message.
    mkdir -m 700 "$work/runtime" "$work/home"
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        "$root/usr/bin/blackjack" >"$work/output" 2>&1 &
    game=$!
    # The game has no end of its own: give it time to open the table and
    # run its first timers, then it must still be there.
    sleep 3
    if kill -0 "$game" 2>/dev/null; then
        kill "$game"
        wait "$game" 2>/dev/null || true
    else
        status=0
        wait "$game" || status=$?
        fail "the installed game ended by itself after less than 3 s (exit status $status)"
    fi
    game=
    if [[ -s $work/output ]]; then
        echo "--- the installed game printed:" >&2
        cat "$work/output" >&2
        fail "the installed game printed messages on start-up"
    fi
fi

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") is complete and starts cleanly"
