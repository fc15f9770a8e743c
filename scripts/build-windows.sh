#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Black Jack for 64-bit Windows on this Debian machine and writes what
# a Windows player gets to build/windows/dist/:
#   blackjack.exe                          the game, one file, nothing else needed
#   blackjack-<version>-windows-x64.zip    the game with its licence and a README
#   blackjack-<version>-setup.exe          the installer
#   SHA256SUMS                             their SHA-256 sums
#
#   ./scripts/build-windows.sh [--test] [--sign]
#
# The three are the same to the byte from the same commit, whoever builds
# them (packaging/windows/make_dist.sh). --sign signs the program before it
# is zipped and packed, the uninstaller and the installer, with the
# certificate (and key) of the file named by BLACKJACK_SIGN_PKCS12, whose
# password is read from the file named by BLACKJACK_SIGN_PASSWORD_FILE, and
# an RFC 3161 time-stamping server at BLACKJACK_SIGN_TIMESTAMP_URL if set.
#
# Installs what is missing (MinGW-w64, NSIS, Wine, ...), builds Qt for Windows
# once from Debian's own source into the cache folder (scripts/windows-qt.sh;
# about an hour the first time, see the README), then cross-builds the game
# and its tests. With --test it also runs the tests under Wine: the Qt Test
# suites on the offscreen platform, the game played on a virtual desktop, and
# the installer. Safe to run again: only what is missing or changed is done.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
run_tests=0
export BLACKJACK_SIGN=0
for argument in "$@"; do
    case "$argument" in
        --test) run_tests=1 ;;
        --sign) BLACKJACK_SIGN=1 ;;
        *) echo "build-windows.sh: unknown option $argument" >&2; exit 2 ;;
    esac
done

if [[ $BLACKJACK_SIGN == 1 && ! -r ${BLACKJACK_SIGN_PKCS12:-} ]]; then
    echo "build-windows.sh: --sign needs BLACKJACK_SIGN_PKCS12 to name the certificate file" >&2
    exit 2
fi
"$root/scripts/install-deps.sh" --windows
BLACKJACK_WINDOWS_QT=$("$root/scripts/windows-qt.sh")
export BLACKJACK_WINDOWS_QT
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

# Wine needs an X display even for Qt's offscreen platform (the icon is
# painted and the tests run through it): one virtual display for the whole
# build and its tests, stopped at the end.
if [[ -z ${DISPLAY:-} ]]; then
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    read -r -t 20 -u "$displayfd" display || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$display
fi

echo "=== windows: configure and build (Qt at $BLACKJACK_WINDOWS_QT)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
cmake --build --preset windows --target blackjack_windows_dist
ls -l build/windows/dist/
cat build/windows/dist/SHA256SUMS

if [[ $run_tests -eq 1 ]]; then
    echo "=== windows: run the tests under Wine"
    ctest --preset windows -j "$jobs"
fi
