#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the browser game as a static folder, the same to the byte from the
# same inputs whoever builds it, wherever and whenever:
#
#   make_dist.sh <program.js> <program.wasm> <painter> <version> <outdir> [program-name]
#
#   program.js, program.wasm   the game as Qt for WebAssembly links it
#   painter                    blackjack_write_pictures built for this machine,
#                              which paints the icons
#   version                    the game's version, named in the zip and the cache
#   outdir                     the folder to write (made if missing)
#   program-name               the name the program is served under (default:
#                              the .js file's own name without .js)
#
# The folder holds:
#   index.html, loader.js, table_context.js, service-worker.js, manifest.webmanifest
#   <program-name>.js, <program-name>.wasm
#   icon-32.png, icon-192.png, icon-512.png          the table icon
#   maskable-icon-192.png, maskable-icon-512.png     the same on an opaque square,
#   apple-touch-icon.png                             for app icons cut to a shape
#   blackjack-<version>-web.zip                      all of the above in one folder
#   SHA256SUMS                                       the sums of all of them, for sha256sum -c
#
# Nothing of the time, the folder or the person building reaches the files:
# the pages hold no paths, the zip's entries carry the time of
# SOURCE_DATE_EPOCH (as a Debian build takes it, from the newest
# debian/changelog entry when it is not set), fixed permissions and a fixed
# order. The folder's own files keep the time they are written at, so that
# a server that answers by file times never takes a new version for an old.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "make_dist.sh: $*" >&2
    exit 1
}

[[ $# -eq 5 || $# -eq 6 ]] ||
    fail "usage: make_dist.sh <program.js> <program.wasm> <painter> <version> <outdir> [program-name]"
js=$1
wasm=$2
painter=$3
version=$4
out=$5
program=${6:-$(basename "$js" .js)}

[[ -f $js ]] || fail "no program script $js"
[[ -f $wasm ]] || fail "no program $wasm"
[[ -x $painter ]] || fail "no painter $painter"
# Both go into the page, the worker and file names as they are.
[[ $version =~ ^[0-9A-Za-z][0-9A-Za-z.+~-]*$ ]] || fail "not a version: $version"
[[ $program =~ ^[A-Za-z0-9_][A-Za-z0-9_-]*$ ]] || fail "not a program name: $program"

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    changelog=$here/../debian/changelog
    [[ -f $changelog ]] || fail "SOURCE_DATE_EPOCH is not set and there is no debian/changelog"
    # The date of the newest entry: its first trailer line.
    date=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$changelog" | head -n1)
    SOURCE_DATE_EPOCH=$(date -d "$date" +%s) || fail "no date in $changelog"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH is not a number of seconds"

# The files the service worker keeps, in the order everything lists them.
kept=(index.html loader.js table_context.js manifest.webmanifest "$program.js" "$program.wasm"
      icon-32.png icon-192.png icon-512.png
      maskable-icon-192.png maskable-icon-512.png apple-touch-icon.png)
served=("${kept[@]}" service-worker.js)
zip_name=blackjack-$version-web

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
files=$stage/files
mkdir "$files"

# Fills a template's @NAME@ fields from NAME=value pairs; a field left
# unfilled is a mistake in the template.
fill() {
    local template=$1 target=$2 text pair
    shift 2
    text=$(<"$template")
    # "&" in a value stands for itself.
    shopt -u patsub_replacement 2>/dev/null || true
    for pair in "$@"; do
        text=${text//"@${pair%%=*}@"/"${pair#*=}"}
    done
    if [[ $text =~ @[A-Z_]+@ ]]; then
        fail "$template: ${BASH_REMATCH[0]} is not filled"
    fi
    printf '%s\n' "$text" >"$target"
}

paint() {
    local picture=$1 side=$2 target=$3
    # Qt's offscreen platform talks about the session it does not need;
    # only a failure is worth showing.
    QT_QPA_PLATFORM=offscreen "$painter" --picture "$picture" --size "${side}x$side" "$target" \
        >"$stage/paint.log" 2>&1 || {
        cat "$stage/paint.log" >&2
        fail "could not paint $target"
    }
}

cp "$js" "$files/$program.js"
cp "$wasm" "$files/$program.wasm"
cp "$here/loader.js" "$files/loader.js"
cp "$here/table_context.js" "$files/table_context.js"
fill "$here/index.html.in" "$files/index.html" \
    "PROGRAM=$program" "WASM_BYTES=$(stat -c %s "$wasm")"
fill "$here/manifest.webmanifest.in" "$files/manifest.webmanifest"
paint table-icon 32 "$files/icon-32.png"
for side in 192 512; do
    paint table-icon "$side" "$files/icon-$side.png"
    paint maskable-icon "$side" "$files/maskable-icon-$side.png"
done
paint maskable-icon 180 "$files/apple-touch-icon.png"

# The worker names each kept file with its sum, and its cache by a hash of
# them all: any change to any of them is a new cache.
sums=$(cd "$files" && sha256sum "${kept[@]}")
list=$(printf '%s\n' "$sums" | while read -r sum name; do
    printf '    "%s": "%s",\n' "$name" "$sum"
done)
cache_id=$(printf '%s\n' "$sums" | sha256sum | cut -c1-16)
fill "$here/service-worker.js.in" "$files/service-worker.js" \
    "FILES={
${list%,}
}" "VERSION=$version" "CACHE_ID=$cache_id"

# The zip: one folder, fixed times (in UTC, since zip keeps local times),
# permissions and order, and no extra fields (which would carry the
# builder's user and more times).
mkdir "$stage/$zip_name"
for name in "${served[@]}"; do
    cp "$files/$name" "$stage/$zip_name/$name"
    chmod 0644 "$stage/$zip_name/$name"
    touch -d "@$SOURCE_DATE_EPOCH" "$stage/$zip_name/$name"
done
(cd "$stage" && TZ=UTC zip -q -X -D "$zip_name.zip" "${served[@]/#/$zip_name/}")

# Into the folder, with the sums last, so that a run that stops half-way
# leaves none; an earlier version's zip goes.
mkdir -p -m 0755 "$out"
rm -f "$out/SHA256SUMS" "$out"/blackjack-*-web.zip
for name in "${served[@]}"; do
    install -m 0644 "$files/$name" "$out/$name"
done
install -m 0644 "$stage/$zip_name.zip" "$out/$zip_name.zip"
(cd "$out" && sha256sum "${served[@]}" "$zip_name.zip" >SHA256SUMS.new &&
    chmod 0644 SHA256SUMS.new && mv -f SHA256SUMS.new SHA256SUMS)
