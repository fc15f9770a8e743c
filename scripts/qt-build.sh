# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by windows-qt.sh and web-qt.sh: unpacks Debian's own source of
# qt6-base, the version the Linux build uses, into "$2/src", fetched through
# a private apt configuration under the cache folder "$1" (the machine's own
# apt sources are never changed).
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
