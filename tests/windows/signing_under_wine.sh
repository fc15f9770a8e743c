#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Signing the Windows release (run inside wine_desktop.sh), with a throw-away
# code-signing certificate made here:
#
#   signing_under_wine.sh <stage-folder> <zip-folder-name> <unsigned-dist> <setup-name> <work-folder>
#
# - make_dist.sh with BLACKJACK_SIGN=1 signs the program, the uninstaller in
#   the installer and the installer, and osslsigncode verifies each against
#   the certificate, the program also as the zip holds it;
# - the password is read from its file and appears in no output;
# - the program's signature taken off gives back the unsigned program to the
#   byte, so a signed release can be checked against anyone's own build;
# - the signed installer installs, the installed signed game starts and ends
#   on Ctrl+X, and its signed uninstaller removes it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run=$here/../../tools/wine_run.sh
stage=$(realpath "$1")
zip_name=$2
unsigned=$(realpath "$3")
setup_name=$4
work=$(realpath -m "$5")
# shellcheck source=wine_window.sh
source "$here/wine_window.sh"

rm -rf "$work"
mkdir -p "$work"
cd "$work"

# A certificate for signing code, its key and a password, for this test only.
password="test-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
printf '%s' "$password" >password.txt
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out certificate.pem -days 2 \
    -subj "/CN=Black Jack test signer" -addext "keyUsage=critical,digitalSignature" \
    -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 || fail "openssl made no certificate"
openssl pkcs12 -export -in certificate.pem -inkey key.pem -out signer.p12 \
    -passout file:password.txt || fail "openssl made no PKCS #12 file"
rm key.pem

cp -r "$stage" stage
BLACKJACK_SIGN=1 BLACKJACK_SIGN_PKCS12=$work/signer.p12 BLACKJACK_SIGN_PASSWORD_FILE=$work/password.txt \
    bash "$here/../../packaging/windows/make_dist.sh" "$unsigned/blackjack.exe" "$work/stage" \
    "$zip_name" "$work/dist" "$setup_name" >make_dist.log 2>&1 ||
    { cat make_dist.log >&2; fail "the signed build failed"; }
grep -qF "$password" make_dist.log && fail "the password was printed"

verify() {
    local file=$1 what=$2
    osslsigncode verify -CAfile certificate.pem -in "$file" >verify.log 2>&1 ||
        { cat verify.log >&2; fail "osslsigncode does not accept the signature of $what"; }
    echo "$what: $(grep -m1 -E 'Signature verification' verify.log || echo verified)"
}
verify dist/blackjack.exe "the program"
unzip -p "dist/$zip_name.zip" "$zip_name/blackjack.exe" >zipped.exe
cmp -s zipped.exe dist/blackjack.exe || fail "the zip holds another program than the signed one"
verify zipped.exe "the program in the zip"
verify "dist/$setup_name" "the installer"
(cd dist && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not match the signed files"

osslsigncode remove-signature -in dist/blackjack.exe -out stripped.exe >/dev/null
cmp -s stripped.exe "$unsigned/blackjack.exe" ||
    fail "the signed program without its signature is not the unsigned program"
echo "The signed program without its signature is the unsigned program, to the byte."

# The signed installer, its signed uninstaller and the signed game under Wine.
"$wine_run" cmd /c exit 0
prefix=${BLACKJACK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/blackjack/wine}
export WINEPREFIX=$prefix WINEDEBUG=-all
folder="$prefix/drive_c/Program Files/Black Jack"
if [[ -e $folder ]]; then
    "$wine_run" "$folder/uninstall.exe" /S || true
    wineserver -w
    rm -rf "$folder"
fi
"$wine_run" "dist/$setup_name" /S || fail "the signed setup.exe /S ended with exit code $?"
wineserver -w
[[ -f $folder/uninstall.exe ]] || fail "the signed installer installed no uninstaller into Program Files"
verify "$folder/uninstall.exe" "the installed uninstaller"
cmp -s "$folder/blackjack.exe" dist/blackjack.exe || fail "the installed program is not the signed one"

"$wine_run" "$folder/blackjack.exe" >game.log 2>&1 &
game=$!
window_of "$game" >/dev/null
end_by_ctrl_x "$game"
[[ $status -eq 0 ]] || fail "the signed game ended with exit code $status"
echo "The signed game started and ended on Ctrl+X."

"$wine_run" "$folder/uninstall.exe" /S || fail "the signed uninstaller ended with exit code $?"
wineserver -w
[[ ! -e $folder ]] || fail "the signed uninstaller left $(ls -A "$folder" | tr '\n' ' ')in Program Files"
echo "The signed uninstaller removed the game."
cd /
rm -rf "$work"
