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
# - it carries the table icon at 16 to 256 pixels and its version resource;
# - its manifest declares Windows 10 and 11, Common Controls 6, no elevation
#   (asInvoker), per-monitor v2 DPI awareness and UTF-8 as its code page.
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

# The application manifest, as Windows reads it before the program starts.
grep -q -- '--type=24 --name=1 ' <<<"$resources" || fail "no application manifest (RT_MANIFEST 1)"
wrestool --extract --type=24 --name=1 --raw "$program" >"$work/manifest.xml"
python3 - "$work/manifest.xml" "$version" <<'PYTHON' || fail "the manifest is not as Windows 10 and 11 need it"
import sys
import xml.etree.ElementTree as ET

path, version = sys.argv[1:]
v1 = "{urn:schemas-microsoft-com:asm.v1}"
v3 = "{urn:schemas-microsoft-com:asm.v3}"
compatibility = "{urn:schemas-microsoft-com:compatibility.v1}"
settings2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
settings2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
settings2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"
root = ET.parse(path).getroot()
problems = []

def expect(condition, what):
    if not condition:
        problems.append(what)

expect(root.tag == v1 + "assembly", "the root is not an assembly")
identity = root.find(v1 + "assemblyIdentity")
expect(identity is not None and identity.get("version") == version + ".0"
       and identity.get("processorArchitecture") == "amd64",
       "the assembly is not the game's, version " + version + ".0 for amd64")
controls = [d.get("name") + " " + d.get("version")
            for d in root.iter(v1 + "assemblyIdentity")
            if d.get("name") == "Microsoft.Windows.Common-Controls"]
expect(controls == ["Microsoft.Windows.Common-Controls 6.0.0.0"],
       "no dependency on Common Controls 6: %s" % controls)
levels = [e.get("level") for e in root.iter(v3 + "requestedExecutionLevel")]
expect(levels == ["asInvoker"], "execution level %s, not asInvoker" % levels)
systems = [e.get("Id") for e in root.iter(compatibility + "supportedOS")]
expect("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" in systems,
       "Windows 10 and 11 are not among the supported systems %s" % systems)
aware = [e.text for e in root.iter(settings2016 + "dpiAwareness")]
expect(len(aware) == 1 and aware[0].split(",")[0].strip() == "PerMonitorV2",
       "DPI awareness %s, not per-monitor v2 first" % aware)
old_aware = [e.text for e in root.iter(settings2005 + "dpiAware")]
expect(old_aware == ["true/pm"], "the older DPI awareness is %s, not per-monitor" % old_aware)
pages = [e.text for e in root.iter(settings2019 + "activeCodePage")]
expect(pages == ["UTF-8"], "code page %s, not UTF-8" % pages)
for problem in problems:
    print("manifest: " + problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PYTHON
echo "Manifest: Windows 10 and 11, Common Controls 6, asInvoker, per-monitor v2 DPI, UTF-8"
