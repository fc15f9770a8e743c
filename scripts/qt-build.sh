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
# Qt's own further ones ($@) before the last four. (The web Qt also leaves
# out the input dialog, which Qt 6.4's windowsvista style includes whatever
# the features say.) The order is part of each Qt's cache name.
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
        "$@" \
        -no-feature-errormessage -no-feature-progressdialog -no-feature-datawidgetmapper \
        -no-feature-whatsthis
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
    cmake --build . --parallel "$(nproc)" >"$work/build.log" 2>&1 || {
        tail -60 "$work/build.log" >&2
        exit 1
    }
    cmake --install . >"$work/install.log" 2>&1 || {
        tail -20 "$work/install.log" >&2
        exit 1
    }
    cd "$cache"
    rm -rf "$work"
    echo "Built in $(( ($(date +%s) - started) / 60 )) min: $prefix" >&2
    touch "$prefix/.complete"
    echo "$prefix"
    exit 0
}
