#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes what a Windows player downloads into the dist folder, the same to
# the byte from the same sources whoever builds them, wherever and whenever:
#
#   make_dist.sh <blackjack.exe> <stage-folder> <zip-folder-name> <dist-folder> <setup-name>
#
#   blackjack.exe                         the program
#   <zip-folder-name>.zip                 the program, LICENSE.txt and README.txt
#   <setup-name>                          the installer
#   SHA256SUMS                            their SHA-256 sums, as sha256sum -c reads them
#
# The stage folder holds <zip-folder-name>/ with LICENSE.txt and README.txt,
# and installer.nsi.in, written by CMake (packaging/windows/CMakeLists.txt).
#
# Nothing of the time, the folder or the person building reaches the files:
# the program carries no time stamp of its own (it is linked without one),
# the zip's entries carry the time of SOURCE_DATE_EPOCH (as a Debian build
# takes it, from the newest debian/changelog entry when it is not set), fixed
# permissions and a fixed order, and NSIS packs no file times.
#
# Signing is for whoever holds a code-signing certificate, never a default.
# With BLACKJACK_SIGN=1 (scripts/build-windows.sh --sign sets it) the
# program is signed before it is zipped and packed, then the uninstaller
# inside the installer and the installer itself, with osslsigncode:
#   BLACKJACK_SIGN_PKCS12          the certificate with its key (.p12 / .pfx)
#   BLACKJACK_SIGN_PASSWORD_FILE   a file holding its password (optional)
#   BLACKJACK_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamping server (optional)
# The password is read by osslsigncode from its file: it never stands on a
# command line and is never printed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "make_dist.sh: $*" >&2
    exit 1
}

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    changelog=$here/../../debian/changelog
    [[ -f $changelog ]] || fail "SOURCE_DATE_EPOCH is not set and there is no debian/changelog"
    # The date of the newest entry: its first trailer line.
    date=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$changelog" | head -n1)
    SOURCE_DATE_EPOCH=$(date -d "$date" +%s) || fail "no date in $changelog"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH is not a number of seconds"
export SOURCE_DATE_EPOCH

sign=()
if [[ ${BLACKJACK_SIGN:-0} == 1 ]]; then
    [[ -r ${BLACKJACK_SIGN_PKCS12:-} ]] ||
        fail "BLACKJACK_SIGN_PKCS12 names no readable certificate file"
    sign=(osslsigncode sign -pkcs12 "$BLACKJACK_SIGN_PKCS12" -h sha256
          -n "Black Jack" -i "${BLACKJACK_MAKER_URL:-https://example.org/blackjack}")
    if [[ -n ${BLACKJACK_SIGN_PASSWORD_FILE:-} ]]; then
        [[ -r $BLACKJACK_SIGN_PASSWORD_FILE ]] ||
            fail "BLACKJACK_SIGN_PASSWORD_FILE names no readable file"
        sign+=(-readpass "$BLACKJACK_SIGN_PASSWORD_FILE")
    fi
    [[ -n ${BLACKJACK_SIGN_TIMESTAMP_URL:-} ]] && sign+=(-ts "$BLACKJACK_SIGN_TIMESTAMP_URL")
fi

# Signs a file in place (used by NSIS too, through sign_file below).
sign_file() {
    local file=$1
    "${sign[@]}" -in "$file" -out "$file.signed" >"$file.sign.log" 2>&1 || {
        cat "$file.sign.log" >&2
        rm -f "$file.signed"
        fail "could not sign $file"
    }
    mv -f "$file.signed" "$file"
    rm -f "$file.sign.log"
}
if [[ ${1:-} == --sign-file ]]; then
    sign_file "$2"
    exit 0
fi
[[ $# -eq 5 ]] || fail "usage: make_dist.sh <blackjack.exe> <stage> <zip-folder-name> <dist> <setup-name>"
exe=$1
stage=$2
zip_name=$3
dist=$(realpath -m "$4")
setup_name=$5

mkdir -p "$dist"
folder=$stage/$zip_name
install -m 0644 "$exe" "$folder/blackjack.exe"
[[ ${#sign[@]} -gt 0 ]] && sign_file "$folder/blackjack.exe"

# The zip: fixed times (in UTC, since zip keeps local times), permissions
# and order, and no extra fields (which would carry the builder's user and
# more times).
contents=(blackjack.exe LICENSE.txt README.txt)
for file in "${contents[@]}"; do
    chmod 0644 "$folder/$file"
    touch -d "@$SOURCE_DATE_EPOCH" "$folder/$file"
done
zip=$dist/$zip_name.zip
rm -f "$zip"
(cd "$stage" && TZ=UTC zip -q -X -D "$zip" "${contents[@]/#/$zip_name/}")

# The installer, with the installed size filled in, in kilobytes rounded up
# as "Apps & features" shows it: the program and its licence.
bytes=$(( $(stat -c %s "$folder/blackjack.exe") + $(stat -c %s "$folder/LICENSE.txt") ))
sed -e "s/@BLACKJACK_INSTALLED_KB@/$(( (bytes + 1023) / 1024 ))/g" \
    -e "s|@BLACKJACK_SETUP_FILE@|$dist/$setup_name|g" \
    "$stage/installer.nsi.in" >"$stage/installer.nsi"
# No file's time goes into the installer (the installed files get the time
# they are installed at).
nsis=(makensis -V2 -NOCD "-XSetDateSave off")
if [[ ${#sign[@]} -gt 0 ]]; then
    # NSIS hands the uninstaller it makes, then the installer, to this script.
    nsis+=("-X!uninstfinalize '\"$here/make_dist.sh\" --sign-file \"%1\"' = 0"
           "-X!finalize '\"$here/make_dist.sh\" --sign-file \"%1\"' = 0")
fi
(cd "$stage" && "${nsis[@]}" installer.nsi)

install -m 0644 "$folder/blackjack.exe" "$dist/blackjack.exe"
(cd "$dist" && sha256sum blackjack.exe "$zip_name.zip" "$setup_name" >SHA256SUMS)
