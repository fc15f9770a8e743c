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
# do not use is left out (unused_features, and more here, where no style
# names them): the style and the accessibility factory name them all, and
# whatever they name ends up in what every player downloads. So are what
# only those would use: the MIME database, the Hijri and Jalali calendars,
# the Windows style, and the PNG and ICO formats (the game paints every
# picture it shows).
options=(
    -static -release -optimize-size
    -xplatform wasm-emscripten -qt-host-path /usr
    -nomake examples -nomake tests
    -no-feature-thread
    -no-feature-sql -no-feature-network -no-feature-dbus -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-testlib
    -no-feature-jpeg -no-feature-gif -no-feature-imageformat_bmp -no-feature-imageformat_ppm
    -no-feature-imageformat_xbm -no-feature-png -no-feature-ico
    -no-feature-mimetype-database -no-feature-hijricalendar -no-feature-jalalicalendar
    -no-feature-style-windows
    $(unused_features -no-feature-inputdialog -no-feature-spinbox -no-feature-tabwidget \
        -no-feature-tabbar -no-feature-slider -no-feature-groupbox -no-feature-buttongroup \
        -no-feature-radiobutton)
    -qt-zlib -qt-freetype -qt-harfbuzz -qt-pcre
)
# The folder Qt is compiled in is written as "qt" wherever the compiler would
# record it, so that the game linked against it is the same on every machine.
prefix_map='-ffile-prefix-map=@work@=qt'
compiler=$(emcc -dumpversion 2>/dev/null || echo none)
# Qt keeps the folder it is installed in, as where to look for its files
# (which a page never does): it holds this one instead, the same for every
# builder, and the game built with it is the same wherever Qt was built.
qt_compiled_prefix=/usr/local/blackjack-web-qt
# Changes to Qt's source, which are part of what names the build: those of
# trim_qt_source, and
# - Qt's WebAssembly platform carries three fonts of its own (1.1 MB) into
#   every program; the game brings the ones it draws with
#   (platform/web_fonts/), so Qt's are left out.
# - Qt's widgets carry pictures for the standard icons of file dialogs,
#   toolbars and the like (345 kB of PNG), the Mac style's and the "About Qt"
#   logo, none of which the game shows: only the Fusion style's one picture
#   is kept (Qt's start names the collection).
# - Qt's OpenGL widgets, which the game does not use, are not built: their
#   module includes every header of Widgets and Gui, the file system model's
#   too, which is left out.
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
widgets = source + "/src/widgets/CMakeLists.txt"
change(widgets, r"set\(qstyle_resource_files\n.*?\n\)\n",
       'set(qstyle_resource_files\n    "styles/images/fusion_groupbox.png"\n)\n', re.S)
change(widgets, r"set\(qstyle1_resource_files\n.*?\n\)\n\nqt_internal_add_resource\(Widgets \"qstyle1\".*?\n\)\n", "", re.S)
change(widgets, r'        "dialogs/images/qtlogo-64\.png"\n', "")
change(source + "/src/widgets/kernel/qapplication.cpp",
       r"\n#if QT_CONFIG\(messagebox\)\n    Q_INIT_RESOURCE\(qmessagebox\);\n#endif\n", "\n")
change(source + "/src/widgets/CMakeLists.txt",
       r"(if\(QT_FEATURE_messagebox\)\n    # Resources:\n    set\(qmessagebox_resource_files\n)    \)\n\n    qt_internal_add_resource\(Widgets \"qmessagebox\".*?\n    \)\nendif\(\)\n",
       "", re.S)
change(source + "/src/CMakeLists.txt",
       r"        if\(QT_FEATURE_opengl\)\n            add_subdirectory\(openglwidgets\)\n        endif\(\)\n", "")
change(source + "/src/3rdparty/harfbuzz-ng/src/hb.hh",
       r"#define HB_FUNC __PRETTY_FUNCTION__\n", "#define HB_FUNC __func__\n")
PY
)
hash=$( { printf '%s\n' "${options[@]}" "$prefix_map" "$qt_compiled_prefix" "$qt_trim_source" "$prepare_source";
          echo "$compiler"; } | sha256sum | cut -c1-12)

prefix="$cache/qt-$qt_version-web-$hash"
prepare_qt_source() {
    trim_qt_source "$1"
    python3 -c "$prepare_source" "$1"
}
build_qt_once "$prefix" \
    "Building Qt $qt_version for WebAssembly into $prefix (once; about an hour on two busy cores)" \
    "$EMSCRIPTEN/cmake/Modules/Platform/Emscripten.cmake" "$prefix_map" prepare_qt_source -- "${options[@]}"
