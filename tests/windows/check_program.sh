#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a Windows player's machine needs of blackjack.exe, read off the file
# by the MinGW objdump and icoutils:
#
#   check_program.sh <blackjack.exe> <version>
#
# - a window program (no console window opens), for 64-bit Windows;
# - it imports only DLLs that every Windows 10 and 11 has: no MinGW runtime
#   (libgcc, libstdc++, winpthread) and no Qt DLL, which are linked in;
# - it carries the table icon at 16 to 256 pixels and its version resource.
set -euo pipefail
program=$1
version=$2
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

headers=$(x86_64-w64-mingw32-objdump -p "$program")
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a window program (subsystem: $(grep '^Subsystem' <<<"$headers"))"
grep -q 'file format pei-x86-64' <<<"$headers" || fail "not a 64-bit Windows program"

# Windows' own system DLLs, in lower case.
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll crypt32.dll d3d11.dll d3d12.dll d3d9.dll
 dwmapi.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll mpr.dll msvcrt.dll netapi32.dll
 ntdll.dll ole32.dll oleaut32.dll rpcrt4.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll
 user32.dll userenv.dll uxtheme.dll version.dll winmm.dll winspool.drv ws2_32.dll wtsapi32.dll
 authz.dll bcrypt.dll cfgmgr32.dll d2d1.dll dnsapi.dll iphlpapi.dll secur32.dll "
system_dlls=" $(echo $system_dlls) "
mapfile -t dlls < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
[[ ${#dlls[@]} -gt 0 ]] || fail "objdump lists no imported DLL"
for dll in "${dlls[@]}"; do
    [[ $system_dlls == *" $dll "* || $dll == api-ms-win-* ]] ||
        fail "imports $dll, which Windows does not have"
done
echo "Imports only Windows' own DLLs: ${dlls[*]}"

resources=$(wrestool --list "$program")
grep -q -- '--type=14' <<<"$resources" || fail "no icon in the program"
grep -q -- '--type=16' <<<"$resources" || fail "no version resource in the program"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wrestool --extract --type=14 --output="$work/table.ico" "$program"
sizes=$(icotool --list "$work/table.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n | tr '\n' ' ')
[[ $sizes == "16x16 24x24 32x32 48x48 64x64 128x128 256x256 " ]] ||
    fail "the icon has the sizes $sizes, not 16 to 256"
icotool --extract --output="$work" "$work/table.ico"
for png in "$work"/*.png; do
    [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is not a picture"
done
echo "Icon sizes: $sizes"

wrestool --extract --type=16 --raw "$program" >"$work/version.res"
for text in "Black Jack" "$version" "GNU General Public License"; do
    strings --encoding=l "$work/version.res" | grep -q -- "$text" ||
        fail "the version resource lacks \"$text\""
done
echo "Version resource: Black Jack $version"
