#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens the game's page in a browser with a window on the test's desktop
# (tests/atspi/desktop_session.sh), the way a player with a screen reader has
# it: headed, its accessibility on the desktop's accessibility bus, where Orca
# and the tests read it.
#
#   BLACKJACK_BROWSER=chromium|firefox BLACKJACK_PAGE_URL=<address> \
#   BLACKJACK_BROWSER_PROFILE=<folder> browser_on_desktop.sh
#
# Chromium tells the accessibility bus about its pages only when asked to
# (--force-renderer-accessibility) and draws WebGL under Xvfb only in
# software (SwiftShader); it also opens its DevTools protocol, whose port it
# writes to <profile>/DevToolsActivePort. Firefox turns its accessibility on
# by itself when a screen reader runs (the bus says so).
set -euo pipefail
: "${BLACKJACK_PAGE_URL:?the address of the page}" "${BLACKJACK_BROWSER_PROFILE:?a profile folder}"
rm -rf "$BLACKJACK_BROWSER_PROFILE"
mkdir -p "$BLACKJACK_BROWSER_PROFILE"
# The desktop's accessibility is on, as a screen reader turns it on (Orca
# does it by itself; a test acting as the reader does it here).
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null

# A Firefox profile that opens the page and nothing else: no first-run pages,
# no question about the default browser, nothing fetched in the background.
firefox_prefs=(
    '"browser.shell.checkDefaultBrowser", false'
    '"browser.startup.homepage_override.mstone", "ignore"'
    '"browser.aboutwelcome.enabled", false'
    '"datareporting.policy.dataSubmissionEnabled", false'
    '"toolkit.telemetry.reportingpolicy.firstRun", false'
    '"browser.tabs.warnOnClose", false'
    '"app.update.enabled", false'
    '"extensions.autoDisableScopes", 15'
    '"network.captive-portal-service.enabled", false'
    '"browser.safebrowsing.malware.enabled", false'
    '"browser.safebrowsing.phishing.enabled", false'
    '"browser.newtab.preload", false'
    '"browser.startup.page", 0'
)

case ${BLACKJACK_BROWSER:-chromium} in
chromium)
    # No offer to translate the page (Chromium offers it for a Spanish page
    # in an English desktop, and Orca reads the offer out).
    mkdir -p "$BLACKJACK_BROWSER_PROFILE/Default"
    printf '{"translate": {"enabled": false}}\n' >"$BLACKJACK_BROWSER_PROFILE/Default/Preferences"
    exec /usr/bin/chromium --no-sandbox --force-renderer-accessibility \
        --use-angle=swiftshader --enable-unsafe-swiftshader \
        --user-data-dir="$BLACKJACK_BROWSER_PROFILE" --remote-debugging-port=0 \
        --no-first-run --no-default-browser-check --disable-sync \
        --disable-background-networking --disable-component-update --disable-default-apps \
        --mute-audio --password-store=basic \
        --window-position=0,0 --window-size=1024,768 "$BLACKJACK_PAGE_URL"
    ;;
firefox)
    printf 'user_pref(%s);\n' "${firefox_prefs[@]}" >"$BLACKJACK_BROWSER_PROFILE/user.js"
    exec firefox-esr --no-remote --profile "$BLACKJACK_BROWSER_PROFILE" \
        --width 1024 --height 768 "$BLACKJACK_PAGE_URL"
    ;;
*)
    echo "browser_on_desktop.sh: no browser ${BLACKJACK_BROWSER}" >&2
    exit 2
    ;;
esac
