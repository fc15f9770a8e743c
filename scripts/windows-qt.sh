#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes sure a static Qt for 64-bit Windows is there and prints its prefix.
#
# Qt is built once from Debian's own qt6-base source (the version the Linux
# build uses) with MinGW-w64 and kept outside the clone, in
#   ${XDG_CACHE_HOME:-$HOME/.cache}/blackjack/qt-<version>-windows-<hash>
# where <hash> covers the configure options, the toolchain file and the
# compiler, so a change to any of them builds a new Qt. A prefix counts only
# once its build has finished and written the ".complete" mark; anything
# without that mark is half-made and is built again from the start.
# BLACKJACK_WINDOWS_QT=<prefix> uses a Qt of your own instead.
#
# Everything it prints goes to standard error except the prefix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

source "$root/scripts/qt-build.sh"
use_given_qt BLACKJACK_WINDOWS_QT windows-qt.sh
qt_version=$(debian_qt_version)
[[ -n "$qt_version" ]] || { echo "windows-qt.sh: qt6-base-dev-tools is not installed" >&2; exit 1; }
toolchain="$root/cmake/mingw-w64.cmake"

# Only what the game and its tests use: Core, Gui, Widgets and Test, with the
# windows and offscreen platforms and Qt's own copies of the libraries they
# need. Debian's source has no wintab, hence no tablet events. (Direct2D
# stays: without it Qt 6.4's windows platform still asks for the DirectWrite
# font database, which is then not built, and no program links. Its separate
# direct2d platform, which compiles the whole windows platform a second time,
# is left out.) Every widget and document format the game does not use is
# left out too (unused_features), and so are the ICO format, the minimal
# platform and the parts of HarfBuzz and FreeType that Qt does not use
# (trim_qt_source): less to compile on a machine that builds both Qts.
options=(
    -static -release -optimize-size
    -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests
    -no-opengl -no-feature-vulkan -no-feature-direct2d1_1
    -no-feature-sql -no-feature-network -no-feature-dbus -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-tabletevent
    -no-feature-jpeg -no-feature-gif -no-feature-ico $(unused_features)
    -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre
    -feature-relocatable
)
# The same Qt from whatever folder it is built in, so that the game linked
# against it is the same to the byte on every machine: a relocatable Qt keeps
# no install prefix, and the folder it is compiled in is written as "qt"
# wherever the compiler would record it (file names in assertions).
prefix_map='-ffile-prefix-map=@work@=qt'
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || echo none)
hash=$( { printf '%s\n' "${options[@]}" "$prefix_map" "$qt_trim_source"; cat "$toolchain"; echo "$compiler"; } |
          sha256sum | cut -c1-12)

cache="${XDG_CACHE_HOME:-$HOME/.cache}/blackjack"
prefix="$cache/qt-$qt_version-windows-$hash"
build_qt_once "$prefix" \
    "Building Qt $qt_version for Windows into $prefix (once; about 45 minutes on two cores)" \
    "$toolchain" "$prefix_map" trim_qt_source -- "${options[@]}"
