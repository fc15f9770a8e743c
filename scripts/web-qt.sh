#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes sure a static Qt for WebAssembly is there and prints its prefix.
#
# Qt is built once from Debian's own qt6-base source (the version the Linux
# build uses) with Debian's emscripten and kept outside the clone, beside the
# Windows Qt, in
#   ${XDG_CACHE_HOME:-$HOME/.cache}/blackjack/qt-<version>-web-<hash>
# where <hash> covers the configure options and the emscripten version. A
# prefix counts only once its build has finished and written the ".complete"
# mark; anything without it is built again from the start.
# BLACKJACK_WEB_QT=<prefix> uses a Qt of your own instead.
#
# Everything it prints goes to standard error except the prefix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

source "$root/scripts/qt-build.sh"
use_given_qt BLACKJACK_WEB_QT web-qt.sh
qt_version=$(debian_qt_version)
[[ -n "$qt_version" ]] || { echo "web-qt.sh: qt6-base-dev-tools is not installed" >&2; exit 1; }
cache="${XDG_CACHE_HOME:-$HOME/.cache}/blackjack"
source "$root/scripts/web-env.sh"
web_env "$cache"

# Only what the game uses: Core, Gui and Widgets, with Qt's own copies of the
# libraries they need, no threads (a page served without cross-origin
# isolation has none). Every widget and format the game and its message box
# do not use is left out (unused_features, and the input dialog): the style
# and the accessibility factory name them all, and whatever they name ends
# up in what every player downloads.
options=(
    -static -release -optimize-size
    -xplatform wasm-emscripten -qt-host-path /usr
    -nomake examples -nomake tests
    -no-feature-thread
    -no-feature-sql -no-feature-network -no-feature-dbus -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-testlib
    -no-feature-jpeg -no-feature-gif -no-feature-imageformat_bmp -no-feature-imageformat_ppm
    -no-feature-imageformat_xbm
    $(unused_features -no-feature-inputdialog)
    -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre
)
# The folder Qt is compiled in is written as "qt" wherever the compiler would
# record it, so that the game linked against it is the same on every machine.
prefix_map='-ffile-prefix-map=@work@=qt'
compiler=$(emcc -dumpversion 2>/dev/null || echo none)
# Qt's WebAssembly platform carries three fonts of its own (1.1 MB) into every
# program; the game brings the ones it draws with (platform/web_fonts/), so
# Qt's are left out, and this step is part of what names the build.
drop_fonts=$(cat <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
text, count = re.subn(r"# Resources:\nset\(wasmfonts_resource_files.*?\n\)\n\nqt_internal_add_resource\(QWasmIntegrationPlugin \"wasmfonts\".*?\n\)\n", "", text, flags=re.S)
if count != 1:
    sys.exit("web-qt.sh: Qt's WebAssembly fonts were not found in " + path)
open(path, "w").write(text)
PY
)
hash=$( { printf '%s\n' "${options[@]}" "$prefix_map" "$drop_fonts"; echo "$compiler"; } | sha256sum | cut -c1-12)

prefix="$cache/qt-$qt_version-web-$hash"
drop_qt_fonts() {
    python3 -c "$drop_fonts" "$1/src/plugins/platforms/wasm/CMakeLists.txt"
}
build_qt_once "$prefix" \
    "Building Qt $qt_version for WebAssembly into $prefix (once; about an hour on two busy cores)" \
    "$EMSCRIPTEN/cmake/Modules/Platform/Emscripten.cmake" "$prefix_map" drop_qt_fonts -- "${options[@]}"
