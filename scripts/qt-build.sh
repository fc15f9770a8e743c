# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by windows-qt.sh and web-qt.sh: what building a static Qt once into
# the cache folder takes, the same for both.

# With the variable named $1 set (BLACKJACK_WINDOWS_QT, BLACKJACK_WEB_QT),
# prints the Qt it names and ends the script: a Qt of the player's own.
use_given_qt() {
    local name=$1 script=$2
    local value=${!name:-}
    [[ -n "$value" ]] || return 0
    if [[ ! -f "$value/lib/cmake/Qt6/Qt6Config.cmake" ]]; then
        echo "$script: $name=$value holds no Qt 6" >&2
        exit 1
    fi
    echo "$value"
    exit 0
}

# Prints, one a line, the configure options that leave out the document
# formats and widgets the game does not use, the same for both Qts, with a
# Qt's own further ones ($@) before the last four. (Without item views there
# is no combo box, hence no input dialog either: Qt 6.4's windowsvista style
# then needs the changes of trim_qt_source. Tool bars stay: Qt 6.4's widgets
# do not build without them.) The order is part of each Qt's cache name.
unused_features() {
    printf '%s\n' \
        -no-feature-movie -no-feature-pdf -no-feature-picture \
        -no-feature-textodfwriter -no-feature-textmarkdownreader -no-feature-textmarkdownwriter \
        -no-feature-style-stylesheet -no-feature-sessionmanager -no-feature-systemtrayicon \
        -no-feature-mdiarea -no-feature-calendarwidget -no-feature-datetimeedit -no-feature-dial \
        -no-feature-lcdnumber -no-feature-undoview -no-feature-undogroup -no-feature-undostack \
        -no-feature-undocommand -no-feature-syntaxhighlighter -no-feature-dockwidget \
        -no-feature-toolbox -no-feature-columnview -no-feature-fscompleter \
        -no-feature-filedialog -no-feature-colordialog -no-feature-fontdialog -no-feature-wizard \
        -no-feature-splashscreen -no-feature-commandlinkbutton -no-feature-keysequenceedit \
        -no-feature-fontcombobox -no-feature-graphicsview \
        -no-feature-itemviews -no-feature-textedit -no-feature-splitter \
        -no-feature-statusbar -no-feature-sizegrip -no-feature-progressbar \
        -no-feature-filesystemmodel -no-feature-standarditemmodel \
        "$@" \
        -no-feature-errormessage -no-feature-progressdialog -no-feature-datawidgetmapper \
        -no-feature-whatsthis
}

# Changes to Debian's source of Qt that leave out what neither Qt's build of
# the game uses, the same for both Qts (a Python program given the source
# folder; its text is part of each Qt's cache name):
# - HarfBuzz without its font subsetter (which only Qt's PDF writer would
#   use) and, through HarfBuzz's own switches, without what does not shape
#   text: colour, maths and CFF tables, variable fonts, Apple's layout
#   tables, drawing, debugging. The Latin text of the game's TrueType fonts
#   is shaped the same, kerning included.
# - FreeType with the TrueType driver and its renderers alone: the game's
#   fonts, and Windows' offscreen platform's, are all TrueType. (Its gzip
#   reader stays: the TrueType loader calls it.)
# - No framebuffer and input device support libraries, which only Linux's
#   embedded platforms use.
# - Qt 6.4's windowsvista style names the item views, the input dialog and
#   the text edit whatever the features say: only where they are built. Its
#   common style has its hash table declared by an item views header.
# - No minimal platform, which no Qt program of the game starts.
# - Qt 6.4's abstract button takes a header it needs from the button
#   group's, which the web Qt leaves out.
qt_trim_source=$(cat <<'PY'
import re, sys
def change(path, pattern, replacement, flags=0, count=1):
    text = open(path).read()
    text, made = re.subn(pattern, replacement, text, flags=flags)
    if made != count:
        sys.exit(f"qt-build.sh: {pattern[:40]!r} was found {made} times in {path}, not {count}")
    open(path, "w").write(text)
source = sys.argv[1] + "/src/"
harfbuzz = source + "3rdparty/harfbuzz-ng/CMakeLists.txt"
change(harfbuzz, r"        src/hb-subset\.cc\n(        src/hb-subset-[a-z0-9-]+\.cc( src/hb-subset-repacker\.h)?\n)+", "")
change(harfbuzz, r"(        HB_NO_UNICODE_FUNCS\n)", r"\1" + "".join(
    f"        HB_NO_{name}\n" for name in (
        "AAT ATEXIT BITMAP BUFFER_MESSAGE BUFFER_SERIALIZE BUFFER_VERIFY CFF COLOR DRAW ERRNO "
        "FACE_COLLECT_UNICODES GETENV HINTING LANGUAGE_PRIVATE_SUBTAG LAYOUT_COLLECT_GLYPHS "
        "LAYOUT_FEATURE_PARAMS LAYOUT_UNUSED MATH META METRICS MMAP NAME OPEN "
        "OT_FONT_GLYPH_NAMES OT_SHAPE_FRACTIONS SETLOCALE STYLE SUBSET_LAYOUT VAR").split()))
freetype = source + "3rdparty/freetype/"
unused_freetype = ("base/ftbdf base/ftcid base/ftgxval base/ftotval base/ftpatent base/ftpfr "
                   "base/ftstroke base/ftwinfnt bdf/bdf bzip2/ftbzip2 cache/ftcache cff/cff "
                   "cid/type1cid lzw/ftlzw pcf/pcf pfr/pfr psaux/psaux "
                   "pshinter/pshinter psnames/psnames sdf/sdf svg/svg type1/type1 "
                   "type42/type42 winfonts/winfnt").split()
for name in unused_freetype:
    change(freetype + "CMakeLists.txt", rf"  src/{name}\.c\n", "")
kept_modules = ("autofit_module_class", "tt_driver_class", "sfnt_module_class",
                "ft_smooth_renderer_class", "ft_raster1_renderer_class")
modules = freetype + "include/freetype/config/ftmodule.h"
for line in re.findall(r"FT_USE_MODULE\( \w+, (\w+) \)\n", open(modules).read()):
    if line not in kept_modules:
        change(modules, rf"FT_USE_MODULE\( \w+, {line} \)\n", "")
change(source + "platformsupport/CMakeLists.txt",
       r"add_subdirectory\(devicediscovery\)\nadd_subdirectory\(fbconvenience\)\n", "")
change(source + "plugins/platforms/CMakeLists.txt",
       r"if\(NOT ANDROID AND NOT WASM\)\n    add_subdirectory\(minimal\)\nendif\(\)\n", "")
change(source + "widgets/styles/qcommonstyle_p.h", r'(#include "qstyleoption\.h"\n)',
       r"\1#include <QtCore/qhash.h>\n")
vista = source + "plugins/styles/windowsvista/"
for header, feature in (("qtextedit", "textedit"), ("qinputdialog", "inputdialog")):
    change(vista + "qwindowsvistastyle_p_p.h", rf"#include <{header}\.h>\n",
           f"#if QT_CONFIG({feature})\n#include <{header}.h>\n#endif\n")
change(vista + "qwindowsvistastyle.cpp",
       r"(    case PE_PanelItemViewItem:\n.*?\n            break;\n        }\n)(    case PE_Widget:\n)",
       r"#if QT_CONFIG(itemviews)\n\1#endif // QT_CONFIG(itemviews)\n\2", re.S)
change(vista + "qwindowsxpstyle.cpp", r"#include <qheaderview\.h>\n",
       "#if QT_CONFIG(itemviews)\n#include <qheaderview.h>\n#endif\n")
change(vista + "qwindowsxpstyle.cpp", r"(        \|\| qobject_cast<QHeaderView\*>\(widget\)\n)",
       r"#if QT_CONFIG(itemviews)\n\1#endif\n", count=2)
change(vista + "qwindowsxpstyle.cpp", r"res = qobject_cast<const QListView\*>\(widget\) \? 2 : 1;",
       "res = 1;\n#if QT_CONFIG(listview)\n        if (qobject_cast<const QListView*>(widget))\n            res = 2;\n#endif")
change(vista + "qwindowsvistastyle.cpp",
       r"(    case SE_ItemViewItemDecoration:\n.*?\n        break;\n    case SE_ItemViewItemFocusRect:\n.*?\n        break;\n)(    default:\n)",
       r"#if QT_CONFIG(itemviews)\n\1#endif // QT_CONFIG(itemviews)\n\2", re.S)
change(vista + "qwindowsvistastyle.cpp",
       r"(    else if \(QTreeView \*tree = qobject_cast<QTreeView \*> \(widget\)\) {\n        tree->viewport\(\)->setAttribute\(Qt::WA_Hover\);\n    }\n    else if \(QListView \*list = .*?\n    }\n)",
       r"#if QT_CONFIG(itemviews)\n\1#endif // QT_CONFIG(itemviews)\n", re.S)
change(vista + "qwindowsvistastyle.cpp",
       r"(    else if \(QTreeView \*tree = qobject_cast<QTreeView \*> \(widget\)\) {\n        tree->viewport\(\)->setAttribute\(Qt::WA_Hover, false\);\n    }\n)",
       r"#if QT_CONFIG(itemviews)\n\1#endif // QT_CONFIG(itemviews)\n")
# Without button groups, the button's key handling misses the header that
# names Gui's private application (it comes with the group's).
change(source + "widgets/widgets/qabstractbutton.cpp", r'(#include "qabstractbutton_p\.h"\n)',
       r'\1#include <QtGui/private/qguiapplication_p.h>\n')
PY
)
trim_qt_source() {
    python3 -c "$qt_trim_source" "$1"
}

# The version of Debian's qt6-base whose host tools (moc, rcc) the build uses,
# without Debian's revision: the version of Qt to build.
debian_qt_version() {
    dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null | sed 's/+.*//; s/^[0-9]*://'
}

# Unpacks Debian's own source of qt6-base, the version the Linux build uses,
# into "$2/src", fetched through a private apt configuration under the cache
# folder "$1" (the machine's own apt sources are never changed).
fetch_qt_source() {
    local cache=$1 work=$2
    local apt_dir="$cache/apt" sources="" file
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/parts"
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$file" ]] && sources+=$(sed -n 's/^deb \(.*\)$/deb-src \1/p' "$file")$'\n'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] && sources+=$(sed 's/^Types:.*/Types: deb-src/' "$file")$'\n\n'
    done
    printf '%s' "$sources" >"$apt_dir/sources.list.sources"
    local apt_options=(
        -o "Dir::Etc::SourceList=/dev/null"
        -o "Dir::Etc::SourceParts=$apt_dir/parts"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache::Archives=$apt_dir/archives"
        -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    )
    # .list lines and deb822 stanzas each go to a file apt reads by its suffix.
    grep '^deb-src ' "$apt_dir/sources.list.sources" >"$apt_dir/parts/blackjack.list" || : >"$apt_dir/parts/blackjack.list"
    grep -v '^deb-src ' "$apt_dir/sources.list.sources" >"$apt_dir/parts/blackjack.sources" || true
    # Two builds may fetch at once (Windows and the web): one at a time.
    (
        flock 8
        apt-get "${apt_options[@]}" update -qq >&2
        cd "$work" && apt-get "${apt_options[@]}" source --download-only \
            "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)" >&2
    ) 8>"$apt_dir.lock"
    (cd "$work" && dpkg-source --no-check -x ./*.dsc src >&2)
}

# The processor time (user and system, in whole seconds) of this shell's
# finished children, from the kernel's count for the shell itself ($$ names
# it even inside the command substitution that asks).
children_cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%d\n", ($16 + $17) / hz }' "/proc/$$/stat"
}

# build_qt_once PREFIX ANNOUNCEMENT TOOLCHAIN PREFIX_MAP PATCH -- CONFIGURE_OPTIONS...
# Prints PREFIX and ends the script once a Qt is there. A prefix counts only
# once its build has finished and written the ".complete" mark; anything
# without it is half-made and is built again from the start: Debian's source
# (then PATCH, a command given the source folder, unless empty), configured
# with the options, the CMake TOOLCHAIN file and PREFIX_MAP (a compiler flag
# whose "@work@" stands for the build folder), built and installed.
# When qt_compiled_prefix is set, Qt is installed into PREFIX but holds that
# folder instead as where it lies (configure's -extprefix): a Qt linked into
# the program then leaves no trace of the folder it was built in.
build_qt_once() {
    local prefix=$1 announcement=$2 toolchain=$3 prefix_map=$4 patch=$5
    shift 6
    local cache work started
    cache=$(dirname "$prefix")
    if [[ -f "$prefix/.complete" ]]; then
        echo "$prefix"
        exit 0
    fi
    # One build at a time: a second run waits for the first and takes its Qt.
    mkdir -p "$cache"
    exec 9>"$prefix.lock"
    flock 9
    if [[ -f "$prefix/.complete" ]]; then
        echo "$prefix"
        exit 0
    fi

    echo "$announcement" >&2
    started=$(date +%s)
    rm -rf "$prefix"
    work="$prefix.build"
    rm -rf "$work"
    mkdir -p "$work"
    fetch_qt_source "$cache" "$work"
    [[ -z "$patch" ]] || $patch "$work/src"

    mkdir -p "$work/build"
    cd "$work/build"
    local where=(-prefix "$prefix")
    [[ -z "${qt_compiled_prefix:-}" ]] || where=(-prefix "$qt_compiled_prefix" -extprefix "$prefix")
    "$work/src/configure" "${where[@]}" "$@" -- \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_C_FLAGS="${prefix_map//@work@/$work}" -DCMAKE_CXX_FLAGS="${prefix_map//@work@/$work}" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -G Ninja >"$work/configure.log" 2>&1 || {
        tail -40 "$work/configure.log" >&2
        exit 1
    }
    local cpu_before
    cpu_before=$(children_cpu_seconds)
    cmake --build . --parallel "$(nproc)" >"$work/build.log" 2>&1 || {
        tail -60 "$work/build.log" >&2
        exit 1
    }
    local cpu=$(( $(children_cpu_seconds) - cpu_before ))
    cmake --install . >"$work/install.log" 2>&1 || {
        tail -20 "$work/install.log" >&2
        exit 1
    }
    cd "$cache"
    rm -rf "$work"
    echo "Built in $(( ($(date +%s) - started) / 60 )) min, its compiles taking $((cpu / 60)) min $((cpu % 60)) s of processor time: $prefix" >&2
    touch "$prefix/.complete"
    echo "$prefix"
    exit 0
}
