# SPDX-License-Identifier: GPL-3.0-or-later
"""What the clients of the accessibility bus share: waiting for events, key
presses sent as a keyboard would, walking the tree, finding the game."""

import os
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Screen readers of today still ask with the calls libatspi calls deprecated.
warnings.simplefilter("ignore", DeprecationWarning)

KEYSYM = {"Tab": 0xFF09, "Return": 0xFF0D, "space": 0x20, "Escape": 0xFF1B, "F10": 0xFFC7,
          "Right": 0xFF53, "Down": 0xFF54}
# The left Alt key's keycode on the X server's usual (evdev) keymap, which
# Xvfb has: a press and a release of their own need the key, not its symbol.
ALT_L_KEYCODE = 64


def pump(seconds=0.0):
    """Lets events arrive for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_for(condition, timeout=5.0):
    """Lets events arrive until `condition` holds; returns its last value."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    pump()
    return condition()


def key(name, settle=0.0):
    """Presses and releases a key through the X server, as a keyboard does."""
    Atspi.generate_keyboard_event(KEYSYM[name], None, Atspi.KeySynthType.SYM)
    pump(settle)


def tap_alt():
    """Alt alone, pressed and released at once: as short as a press can be."""
    Atspi.generate_keyboard_event(ALT_L_KEYCODE, None, Atspi.KeySynthType.PRESS)
    Atspi.generate_keyboard_event(ALT_L_KEYCODE, None, Atspi.KeySynthType.RELEASE)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def find_game(pid, timeout=20.0):
    """The game's application on the bus, once its window is there."""
    desktop = Atspi.get_desktop(0)

    def game():
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        return None

    return wait_for(game, timeout)


def event_source(event):
    """The name and role of an event's element; empty and None for an element
    already gone from the bus (as a closed window's are)."""
    try:
        source = event.source
        return (source.get_name(), source.get_role()) if source else ("", None)
    except GLib.Error:
        return "", None


failures = []


def check(condition, what):
    """A check of the client's: a failure is told at once and counted."""
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def verdict(passed):
    """The client's exit status once it is done: the game must have printed
    nothing (Qt prints its accessibility warnings on the game's output, in
    BLACKJACK_GAME_LOG from the desktop session), and every check passed."""
    with open(os.environ["BLACKJACK_GAME_LOG"], encoding="utf-8", errors="replace") as output:
        printed = output.read().strip()
    check(not printed, f"the game printed while it ran: {printed}")
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print(passed)
    return 0
