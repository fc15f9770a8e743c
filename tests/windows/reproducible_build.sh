#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows outputs are the same to the byte whoever builds them: the game
# (not Qt) is built a second time from a copy of the sources in a folder of
# another length, later, with another umask, and its program, zip, installer
# and SHA256SUMS must equal the first build's.
#
#   reproducible_build.sh <source-folder> <windows-qt-prefix> <first-dist-folder> <work-folder>
set -euo pipefail
source_root=$(realpath "$1")
qt=$(realpath "$2")
first=$(realpath "$3")
work=$(realpath -m "$4")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for file in blackjack.exe SHA256SUMS; do
    [[ -f $first/$file ]] || fail "no $file in $first (build the target blackjack_windows_dist first)"
done

# Another folder, of another length, with the sources as they are (the
# build's own folders left out).
rm -rf "$work"
copy=$work/another-folder-for-the-second-build/blackjack
mkdir -p "$copy"
tar -C "$source_root" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -

# The other umask of the two a builder is likely to have.
if [[ $(umask) == 0022 ]]; then other_umask=0002; else other_umask=0022; fi
echo "Second build in $copy with umask $other_umask (the first had $(umask))"
(
    umask "$other_umask"
    cd "$copy"
    export BLACKJACK_WINDOWS_QT=$qt BLACKJACK_SIGN=0
    # Really compiled again, not taken from a compiler cache the first filled.
    export CCACHE_DISABLE=1
    unset SOURCE_DATE_EPOCH
    cmake --preset windows >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
    cmake --build --preset windows --target blackjack_windows_dist -j 2 >"$work/build.log" 2>&1 ||
        { tail -40 "$work/build.log" >&2; exit 1; }
) || fail "the second build failed"

second=$copy/build/windows/dist
echo "First build:"
cat "$first/SHA256SUMS"
echo "Second build:"
cat "$second/SHA256SUMS"
differ=0
while read -r _ file; do
    if ! cmp -s "$first/$file" "$second/$file"; then
        echo "$file differs; the first differing bytes (offset, first, second, in octal):" >&2
        cmp -l "$first/$file" "$second/$file" 2>&1 | head -n 12 >&2 || true
        differ=1
    fi
done <"$first/SHA256SUMS"
cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS" || differ=1
[[ $differ -eq 0 ]] || fail "the two builds differ"
echo "Both builds are the same to the byte."
rm -rf "$work"
