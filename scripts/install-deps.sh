#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the game needs to build, play and test, and
# only those that are missing, so running it again does nothing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev
    fonts-liberation fonts-dejavu-core
)
# What building the Debian package takes besides the packages above, which
# are its Build-Depends in debian/control.
package_tools=(build-essential debhelper dpkg-dev)
# A virtual desktop with the accessibility bus, a client library for it and
# the Orca screen reader, for the tests that play the game as a screen-reader
# user does.
desktop_tools=(xvfb openbox dbus-daemon dbus-bin procps at-spi2-core python3-pyatspi
    gir1.2-atspi-2.0 orca speech-dispatcher)
# Building Qt for Windows (scripts/windows-qt.sh): the MinGW-w64
# cross-compiler (posix threads), and Debian's Qt source unpacked with
# dpkg-source and built against the host's Qt tools.
windows_qt_tools=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev xz-utils
    qt6-base-dev-tools)
# Building Qt for WebAssembly (scripts/web-qt.sh): Debian's emscripten (with
# its Node.js modules) and the same Qt source and host tools.
web_qt_tools=(emscripten nodejs node-acorn dpkg-dev xz-utils qt6-base-dev-tools)
# Building the game for Windows and trying it under Wine: its Qt's tools, NSIS
# for the installer, Wine with a virtual desktop to run and play the result,
# fonts for Qt's offscreen platform, and Wine's own fonts, without which Wine
# draws menus and title-bar glyphs in faces no Windows player sees; zip for
# the zip, osslsigncode and openssl to sign (and to test signing with a
# certificate of its own).
windows_tools=("${windows_qt_tools[@]}" nsis icoutils zip osslsigncode openssl wine wine64
    fonts-wine xvfb xauth openbox xdotool x11-utils)
# Building the game for the web and trying it in real browsers: its Qt's
# tools, fontTools to cut the page's fonts down, zip for the zip, brotli to
# measure what a player downloads; Chromium, Firefox ESR and WebKitGTK's
# MiniBrowser with its WebDriver (MiniBrowser comes with libwebkit2gtk-4.1-0),
# a WebSocket client for the DevTools protocol and WebDriver BiDi; for the two
# that show a window and read to a screen reader through the accessibility
# bus, a virtual display with Mesa's software OpenGL and a window manager, a
# private D-Bus session with the accessibility bus, and the bus's Python
# client; and the Orca screen reader with its speech server, which reads the
# page in Chromium and Firefox (tests/web/orca_page.py).
web_tools=("${web_qt_tools[@]}" python3-fonttools zip brotli fonts-liberation fonts-dejavu-core
    chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 python3-websocket
    xvfb libgl1-mesa-dri libegl-mesa0 openbox dbus-daemon dbus-bin at-spi2-core python3-gi
    gir1.2-atspi-2.0 python3-pyatspi procps orca speech-dispatcher)
# Extra needs: --package (building the Debian package), --tests (validators,
# the package and its checks: lintian, hardening-check from devscripts; the
# virtual desktop and its screen reader),
# --windows (the Windows build and its tests under Wine: scripts/build-windows.sh),
# --web (the web page and its tests in Chromium, Firefox and WebKitGTK:
# scripts/build-web.sh),
# --qt-builds (only what building both Qts takes, which the test command
# installs first, so that the Qts start building at once, and the rest while
# they build),
# --bench (benchmarks), --screenshots (a virtual display for the README
# picture).
for need in "$@"; do
    case "$need" in
        --tests) packages+=("${package_tools[@]}" "${desktop_tools[@]}" desktop-file-utils appstream
                      file lintian devscripts git ccache) ;;
        --package) packages+=("${package_tools[@]}") ;;
        --windows) packages+=("${windows_tools[@]}") ;;
        --web) packages+=("${web_tools[@]}") ;;
        --qt-builds) packages+=("${windows_qt_tools[@]}" "${web_qt_tools[@]}") ;;
        --bench) packages+=(libbenchmark-dev) ;;
        --screenshots) packages+=(xvfb xauth imagemagick) ;;
        *) echo "install-deps.sh: unknown option $need" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
