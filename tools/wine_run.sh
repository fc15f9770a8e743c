#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program of the game's build under Wine: the emulator of the
# Windows build (CMAKE_CROSSCOMPILING_EMULATOR), through which the build
# paints the icon and ctest runs the tests.
#
#   tools/wine_run.sh program.exe [arguments...]
#
# Uses the game's own Wine prefix, ${XDG_CACHE_HOME:-$HOME/.cache}/blackjack/wine
# (or BLACKJACK_WINEPREFIX), made on first use and made again if a run before
# was stopped half-way. Qt under Wine sees no QT_* variable of the Linux
# side, so the prefix's own environment tells Qt's offscreen platform where
# fonts are: Liberation and DejaVu, as on Linux. BLACKJACK_WINE_DLL_OVERRIDES
# adds DLL overrides to the game's own (see below).
set -euo pipefail

# Wine makes windows even for Qt's offscreen platform (Qt's event loop has a
# hidden one), so it needs an X display: without one, a virtual one.
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96 -nolisten tcp" "$0" "$@"
fi

prefix=${BLACKJACK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/blackjack/wine}
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or browser engine: nothing of the game needs them, and Wine would
# offer to download them.
overrides="mscoree,mshtml="
# A test may add overrides of its own, for a stand-in DLL in its own prefix
# ("uiautomationcore=n"; several separated by ";"), and nothing else.
if [[ -n ${BLACKJACK_WINE_DLL_OVERRIDES:-} ]]; then
    if [[ ! $BLACKJACK_WINE_DLL_OVERRIDES =~ ^[A-Za-z0-9_.,-]+=[nb,]*(\;[A-Za-z0-9_.,-]+=[nb,]*)*$ ]]; then
        echo "wine_run.sh: BLACKJACK_WINE_DLL_OVERRIDES is not a list of name=n,b entries" >&2
        exit 2
    fi
    overrides+=";$BLACKJACK_WINE_DLL_OVERRIDES"
fi
export WINEDLLOVERRIDES=$overrides

make_prefix() {
    rm -rf "$prefix"
    mkdir -p "$prefix"
    wineboot --init >/dev/null 2>&1
    local fonts=$prefix/blackjack-fonts
    mkdir -p "$fonts"
    local found=0
    for font in /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf \
                /usr/share/fonts/truetype/liberation/LiberationSerif-*.ttf \
                /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf \
                /usr/share/fonts/truetype/dejavu/DejaVuSerif*.ttf; do
        [[ -f "$font" ]] && ln -sf "$font" "$fonts/" && found=1
    done
    [[ $found -eq 1 ]] || { echo "wine_run.sh: no Liberation or DejaVu fonts (install fonts-liberation)" >&2; return 1; }
    wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ /d "$(winepath -w "$fonts")" /f >/dev/null 2>&1
    wineserver -w
    add_wine_fonts
    touch "$prefix/.complete"
}

# Wine's own outline fonts (fonts-wine: Tahoma, which Wine names for menus
# and dialogs, Marlett for the title-bar glyphs, ...) go into the prefix's
# font folder, where Wine looks for them: without them Wine draws menus in a
# serif face and a close box as an "r", which no Windows player sees.
add_wine_fonts() {
    local font
    for font in /usr/share/wine/fonts/*.ttf; do
        [[ -f $font ]] && ln -sf "$font" "$prefix/drive_c/windows/Fonts/"
    done
    touch "$prefix/.wine-fonts"
}

if [[ ! -f "$prefix/.complete" || ! -f "$prefix/.wine-fonts" ]]; then
    mkdir -p "$(dirname "$prefix")"
    # ctest runs several programs at once: one of them makes the prefix.
    exec 9>"$prefix.lock"
    flock 9
    [[ -f "$prefix/.complete" ]] || make_prefix
    [[ -f "$prefix/.wine-fonts" ]] || add_wine_fonts
    flock -u 9
    exec 9>&-
fi

exec wine "$@"
