#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as the README says (dpkg-buildpackage) from a
# copy of the project's files inside the build folder, since
# dpkg-buildpackage writes the package next to the source folder. Then
# checks it as Debian would: no compiler warning in the build, lintian
# --pedantic with no tag left unexplained (an informational one may stay
# only through an override with its reason, in debian/), hardening-check on
# the program, its control fields and files; and starts the game from the
# unpacked package: --version without a display, then on the offscreen
# platform, where after a few seconds it must still be running and must not
# have printed a single line.
#
#   check_deb.sh <source dir> <work dir> <version> "<icon sizes>"
set -euo pipefail
source_dir=$1 work=$2 version=$3 sizes=$4

for tool in git dpkg-buildpackage dh dpkg-deb lintian hardening-check; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: run scripts/install-deps.sh --tests" >&2
        exit 1
    fi
done

game=
cleanup() {
    if [[ -n $game ]]; then
        kill "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    fi
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The files git knows (changed or not yet added ones as they are now), so
# nothing of a build folder or an editor goes into the package.
rm -rf "$work"
mkdir -p "$work/blackjack"
(
    cd "$source_dir"
    git ls-files -z --cached --others --exclude-standard \
        | while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done \
        | tar --null -T - -cf -
) | tar -xf - -C "$work/blackjack"

echo "--- dpkg-buildpackage -b --no-sign (log: $work/build.log)"
if ! (cd "$work/blackjack" && dpkg-buildpackage -b --no-sign) >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log" >&2
    echo "dpkg-buildpackage failed" >&2
    exit 1
fi
# The compiler's, CMake's and the Debian tools' (dpkg-shlibdeps, dh_*) warnings.
if grep -E -A3 ':[0-9]+(:[0-9]+)?: warning:|^CMake Warning|^[a-z_-]+: warning:' "$work/build.log" >&2; then
    fail "the package build printed warnings"
fi

arch=$(dpkg --print-architecture)
deb=$work/blackjack_${version}_${arch}.deb
if [[ ! -f $deb ]]; then
    ls "$work" >&2
    echo "no package named $(basename "$deb")" >&2
    exit 1
fi

echo "--- lintian --pedantic"
lintian --pedantic --fail-on error,warning,info,pedantic "$deb" || fail "lintian reports tags"

echo "--- control fields"
dpkg-deb -f "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == blackjack ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', the project's is $version"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
depends=$(field Depends)
# Computed from the program's libraries, not written by hand.
[[ $depends =~ (^|, )libqt6widgets6( |,|$) ]] || fail "Depends lacks libqt6widgets6: $depends"
[[ $depends =~ (^|, )libc6( |,|$) ]] || fail "Depends lacks libc6: $depends"
[[ $depends =~ (^|, )fonts-liberation(,|$) ]] || fail "Depends lacks fonts-liberation: $depends"
[[ $(field Recommends) == qt6-wayland ]] || fail "Recommends is '$(field Recommends)'"

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/games/blackjack
for file in usr/games/blackjack usr/share/man/man6/blackjack.6.gz \
    usr/share/doc/blackjack/copyright usr/share/doc/blackjack/changelog.gz; do
    [[ -f $root/$file ]] || fail "package lacks /$file"
done
# One application id names the desktop entry, the AppStream file and the
# icons, in lower case as AppStream asks.
desktop=("$root"/usr/share/applications/*.desktop)
id=$(basename "${desktop[0]}" .desktop)
[[ ${#desktop[@]} -eq 1 && -f ${desktop[0]} ]] || fail "package has not one desktop entry: ${desktop[*]}"
[[ $id == "${id,,}" ]] || fail "application id $id is not in lower case"
[[ -f $root/usr/share/metainfo/$id.metainfo.xml ]] || fail "package lacks /usr/share/metainfo/$id.metainfo.xml"
for size in $sizes; do
    [[ -f $root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png ]] || fail "package lacks the ${size}x${size} icon"
done

if [[ -x $program ]]; then
    # Every protection Debian 12's dpkg-buildflags gives. Control-flow
    # protection (-fcf-protection) is not among them: dpkg-buildflags adds it
    # from dpkg 1.22 on (Debian 13).
    echo "--- hardening-check --nocfprotection"
    hardening-check --nocfprotection "$program" || fail "hardening-check finds a protection missing"

    mkdir -m 700 "$work/runtime" "$work/home"
    # A clean session of its own: nothing of the test runner's environment
    # (display, logging rules, scaling) may hide or cause a message.
    # A command, not a function: started in the background, its process id
    # is the game's own, so that stopping it stops the game.
    run_clean=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8)
    answer=$("${run_clean[@]}" "$program" --version 2>&1) || fail "--version without a display fails"
    [[ $answer == "blackjack $version" ]] || fail "--version without a display prints '$answer'"

    "${run_clean[@]}" QT_QPA_PLATFORM=offscreen "$program" >"$work/output" 2>&1 &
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
echo "package $(basename "$deb") passes lintian and hardening-check and starts cleanly"
