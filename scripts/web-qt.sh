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
# Qt keeps the folder it is installed in, as where to look for its files
# (which a page never does): it holds this one instead, the same for every
# builder, and the game built with it is the same wherever Qt was built.
qt_compiled_prefix=/usr/local/blackjack-web-qt
# Two changes to Qt's source, which are part of what names the build:
# - Qt's WebAssembly platform carries three fonts of its own (1.1 MB) into
#   every program; the game brings the ones it draws with
#   (platform/web_fonts/), so Qt's are left out.
# - HarfBuzz names its functions for its debugging messages in full, and
#   clang writes the file of a nameless type in such a name with the folder
#   it was compiled in, which -ffile-prefix-map does not reach: the short
#   name leaves the folder out.
prepare_source=$(cat <<'PY'
import re, sys
def change(path, pattern, replacement, flags=0):
    text = open(path).read()
    text, count = re.subn(pattern, replacement, text, flags=flags)
    if count != 1:
        sys.exit(f"web-qt.sh: {pattern[:40]!r} was not found once in {path}")
    open(path, "w").write(text)
source = sys.argv[1]
change(source + "/src/plugins/platforms/wasm/CMakeLists.txt",
       r"# Resources:\nset\(wasmfonts_resource_files.*?\n\)\n\nqt_internal_add_resource\(QWasmIntegrationPlugin \"wasmfonts\".*?\n\)\n", "", re.S)
change(source + "/src/3rdparty/harfbuzz-ng/src/hb.hh",
       r"#define HB_FUNC __PRETTY_FUNCTION__\n", "#define HB_FUNC __func__\n")
PY
)
hash=$( { printf '%s\n' "${options[@]}" "$prefix_map" "$qt_compiled_prefix" "$prepare_source";
          echo "$compiler"; } | sha256sum | cut -c1-12)

prefix="$cache/qt-$qt_version-web-$hash"
prepare_qt_source() {
    python3 -c "$prepare_source" "$1"
}
build_qt_once "$prefix" \
    "Building Qt $qt_version for WebAssembly into $prefix (once; about an hour on two busy cores)" \
    "$EMSCRIPTEN/cmake/Modules/Platform/Emscripten.cmake" "$prefix_map" prepare_qt_source -- "${options[@]}"
