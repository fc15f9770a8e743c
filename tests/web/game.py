# SPDX-License-Identifier: GPL-3.0-or-later
"""What the page tests share: the game's page with its scripted table
(test_page.cpp), a player's moves on it, and what a screen reader gets from
it, read from the browser's accessibility tree (Chromium's own, or the
accessibility bus for Firefox and WebKitGTK)."""

import argparse
import difflib
import json
import os

from harness import DEFAULT_TIMEOUT, ENGINES, Failure, note, poll

# The scripted table's two hands (test_page.cpp), as Orca and the Windows
# readers are told them (tests/windows/uia/check_reader_log.py).
DEAL_1 = ("Cartas del dealer: una tapada y 5 de corazones. "
          "Tus cartas: 7 de diamantes y 4 de tréboles")
HIT_1 = "Tu carta: Reina de corazones"
STAND_1 = ("Cartas del dealer: Rey de picas y 9 de tréboles. "
           "Ganaste, tienes 21 y el dealer tiene 24. Tu dinero: 306")
DEAL_2 = ("Cartas del dealer: una tapada y 8 de tréboles. "
          "Tus cartas: 10 de picas y 9 de corazones")
HIT_2 = ("Tu carta: Rey de tréboles. Carta del dealer: 10 de diamantes. "
         "Perdiste, tienes 29 y el dealer tiene 18. Tu dinero: 305")
# The dealer's face-down card of each hand, which nothing may tell before the
# hand ends.
HOLE_1 = "Rey de picas"
HOLE_2 = "10 de diamantes"
NEW_GAME = "Juego Nuevo. Tu dinero: 300"


def arguments(description, *extra, engines=("chromium",)):
    """The command line every page test takes, and any of its own; the
    engines the test can run in."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--page", required=True, help="the page's folder")
    parser.add_argument("--serve", required=True, help="web/serve.py")
    parser.add_argument("--work", required=True, help="a folder for the run's files")
    parser.add_argument("--engine", choices=[e for e in ENGINES if e in engines],
                        default="chromium", help="the browser engine to play the page in")
    for names, options in extra:
        parser.add_argument(*names, **options)
    return parser.parse_args()


def differences(got, expected):
    """What is missing, told more than once, out of place or unexpected."""
    if not got and expected:
        return f"nothing was told (expected {expected})"
    said = []
    matcher = difflib.SequenceMatcher(a=expected, b=got, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag in ("delete", "replace"):
            said += [f"missing \"{piece}\"" for piece in expected[i1:i2]]
        if tag in ("insert", "replace"):
            said += [f"{'repeated' if piece in expected else 'unexpected'} \"{piece}\""
                     for piece in got[j1:j2]]
    return "; ".join(said) or "told in another order"


class Game:
    """The scripted table on the page, through what it publishes for the
    test (window.blackjackTest) and a player's input."""

    def __init__(self, page):
        self.page = page

    def open(self, url, table="hands", timeout=DEFAULT_TIMEOUT * 2):
        """A new game of the table: whatever game the tab kept before (the
        page keeps one for its tab, for a reload) is forgotten first."""
        forget_kept_games(self.page)
        self.page.navigate(f"{url}?table={table}")
        self.wait_started(timeout)

    def reload(self, timeout=DEFAULT_TIMEOUT * 2):
        """The page loaded again in its tab, as a reload, a dropped tab or a
        browser started again with its tabs brings it back."""
        self.page.reload()
        return self.wait_started(timeout, window=None)

    def wait_started(self, timeout=DEFAULT_TIMEOUT * 2, window="frmZarn"):
        """The game shown on the page, with `window` active (any window for
        None)."""
        self.page.wait_for("document.body.dataset.state === 'playing'", timeout,
                           what="the page never showed the game (body data-state 'playing')")
        return self.wait(lambda s: window in (None, s["window"]) and "table" in s["rects"],
                         f"the table, with {window or 'any window'} active", timeout)

    def state(self):
        text = self.page.evaluate("window.blackjackTest || null")
        return json.loads(text) if text else None

    def wait(self, condition, what, timeout=DEFAULT_TIMEOUT / 2):
        last = [None]

        def check():
            last[0] = self.state()
            try:
                return last[0] if last[0] and condition(last[0]) else None
            except (KeyError, IndexError, TypeError):
                return None

        found = poll(check, timeout)
        if not found:
            raise Failure(f"the table never showed {what}; it shows {summary(last[0])}")
        return found

    def center(self, name, state=None):
        """The middle of an element of the table, or of a side window's
        button or label ("window-name/element")."""
        state = state or self.state()
        if "/" in name:
            window, element = name.split("/", 1)
            for shown in state["windows"]:
                if shown["name"] == window or shown["class"] == window:
                    box = shown["buttons"].get(element) or shown["labels"].get(element)
                    if box:
                        break
            else:
                raise Failure(f"no {element} in a window {window} ({summary(state)})")
        elif name.startswith("item:"):
            box = state["popup"].get("items", {}).get(name[5:])
            if not box:
                raise Failure(f"no open menu holds {name[5:]} ({summary(state)})")
        else:
            box = state["rects"].get(name)
            if not box:
                raise Failure(f"the table tells no place for {name}")
        x, y, width, height = box
        return x + width / 2, y + height / 2

    def press(self, name, how="mouse"):
        x, y = self.center(name)
        if how == "touch":
            self.page.tap(x, y)
        else:
            self.page.click(x, y, pointer="pen" if how == "pen" else "mouse")


# The game a page keeps for its tab, in the browser's session storage
# (platform/web/kept_game.cpp names it so).
KEPT_KEY = "'blackjack ' + location.pathname + location.search"


def forget_kept_games(page):
    """Forgets every game the tab keeps for the page's site (nothing where
    the tab shows no page of it)."""
    page.evaluate("(() => { try { sessionStorage.clear(); } catch (error) {} })()")


def kept_game(page):
    """The game the tab keeps for the page it shows, as its text, or None."""
    return page.evaluate(f"sessionStorage.getItem({KEPT_KEY})")


def keep_game(page, address, neutral, text):
    """Puts `text` where the page at `address` keeps its game, as a damaged
    or hand-written store would be, from the page at `neutral` (of the same
    site, but no game, which would keep its own game over it), and leaves
    the tab there."""
    page.navigate(neutral)
    page.evaluate(f"(() => {{ const at = new URL({json.dumps(address)});"
                  f" sessionStorage.setItem('blackjack ' + at.pathname + at.search,"
                  f" {json.dumps(text)}); }})()")


def matches(state, expected):
    """Whether the table shows everything `expected` names: a field's value,
    the last outcome, the open window, or a side window by name."""
    for key, value in expected.items():
        if key == "outcome":
            if not state["outcomes"] or state["outcomes"][-1] != value:
                return False
        elif key == "side":
            if not any(w["name"] == value or w["class"] == value for w in state["windows"]):
                return False
        elif key == "no side":
            if any(w["name"] == value or w["class"] == value for w in state["windows"]):
                return False
        elif key == "popup" and isinstance(value, str):
            # "Menu" or "Menu:command": the open menu and its chosen command.
            popup = state["popup"]
            if value not in (popup.get("menu"), f"{popup.get('menu')}:{popup.get('active')}"):
                return False
        elif state.get(key) != value:
            return False
    return True


def summary(state):
    if not state:
        return "nothing (no blackjackTest)"
    popup = state.get("popup") or {}
    return (f"money {state['money']}, bet {state['bet']}, places {state['places']}, "
            f"enabled {state['enabled']}, focus {state['focus']}, window {state['window']}, "
            f"outcomes {state['outcomes']}, popup {popup.get('menu', '')}:"
            f"{popup.get('active', '')}, side windows "
            f"{[w['name'] or w['class'] for w in state['windows']]}")


def spoken(text):
    """Text as the page shows it and a reader reads it: runs of spaces are
    one space (the Rules' run of 33 spaces is there to break a line)."""
    return " ".join(text.split())


class Reader:
    """What a screen reader gets from the page, through the accessibility
    tree: the news, each piece once and in order (the pieces of the live
    region, followed by the element each is, so that a piece dropped from the
    region later is still counted once), and the element with the focus."""

    def __init__(self, page):
        self.page = page
        self.told = []      # (DOM node, words), in the order they came
        self.expected = []  # what should have been told so far
        self.tree = None

    def refresh(self):
        self.tree = self.page.ax_tree()
        known = {node for node, _ in self.told}
        for log in self.tree.find(lambda n: self.tree.role(n) == "log"):
            for piece in self.tree.children(log):
                node = piece.get("backendDOMNodeId")
                words = spoken(self.tree.text(piece))
                # A piece is told once it has its words (the accessibility
                # bus may show a new paragraph a moment before its text).
                if node not in known and words:
                    known.add(node)
                    self.told.append((node, words))
        return self.tree

    def news(self):
        return [words for _, words in self.told]

    def focus(self):
        """Name, role and value of what the reader is told has the focus."""
        tree = self.refresh()
        node = tree.focused()
        if node is None:
            return None
        return tree.name(node), tree.role(node), str(tree.value(node, "value"))

    def focus_window(self):
        """The window a reader is told the focus is in: the role and name of
        the dialog or group around it."""
        tree = self.refresh()
        node = tree.focused()
        for around in tree.ancestors(node) if node else ():
            if tree.role(around) in ("dialog", "alertdialog", "group"):
                return tree.role(around), tree.name(around)
        return None

    def wait_focus(self, expected, timeout=DEFAULT_TIMEOUT / 4):
        """Waits until the focus is (name, role) or (name, role, value)."""
        want = tuple(expected)
        seen = [None]

        def check():
            seen[0] = self.focus()
            return seen[0] is not None and seen[0][:len(want)] == want

        return poll(check, timeout, 0.1), seen[0]

    def expect(self, pieces, checks, step, timeout=DEFAULT_TIMEOUT / 4):
        """Waits for a step's news and checks everything told so far."""
        self.expected += [spoken(piece) for piece in pieces]
        poll(lambda: self.refresh() and len(self.told) >= len(self.expected), timeout, 0.1)
        got = self.news()
        ok = checks.check(got == self.expected,
                          f"{step}: the news differs from what the game tells: "
                          f"{differences(got, self.expected)}")
        if not ok:
            # Told once; later steps are checked from here on.
            self.expected = list(got)
        return ok

    def words(self):
        """Everything the accessibility tree says, for secrets."""
        return self.refresh().all_words()


def leaks(page, reader, secret):
    """Where the page gives away `secret`: in the document (markup, the
    values of fields, the title) or anywhere in the accessibility tree."""
    places = []
    document = page.evaluate(
        "document.documentElement.outerHTML + '\\n' + document.title + '\\n' + "
        "Array.from(document.querySelectorAll('input, textarea'), e => e.value).join('\\n') + "
        "'\\n' + (document.body ? document.body.innerText : '')")
    if secret in document:
        at = document.index(secret)
        places.append(f"the document (…{document[max(0, at - 120):at + 60]}…)")
    said = [words for words in reader.words() if secret in words]
    if said:
        places.append(f"the accessibility tree ({said[:3]})")
    return places


def run_steps(game, reader, checks, steps, how="mouse", secret=None, hand=""):
    """Plays steps (label, move, table, focus, news): a move is the name of an
    element to press (by `how`) or "key:<keys>"; then waits until the table
    shows `table` (a dict for matches()), checks the focus told (name, role[,
    value]) and the step's news, and that `secret` (the hole card) has been
    told nowhere. Returns False when the table did not follow, which makes
    the rest of the steps meaningless."""
    for label, move, table, focus, news in steps:
        step = f"{hand}{label}"
        told = len(reader.told)
        if move.startswith("key:"):
            game.page.key(move[4:])
        else:
            game.press(move, how)
        try:
            game.wait(lambda s: matches(s, table), f"{table} after {step}")
        except Failure as failure:
            checks.fail(f"{step}: {failure}")
            return False
        if focus:
            ok, seen = reader.wait_focus(focus)
            checks.check(ok, f"{step}: a reader is told the focus is on {seen}, "
                             f"not on {tuple(focus)}")
        reader.expect(news, checks, step)
        # What a reader has after the move, for a person reading the log.
        note(f"  {step}: focus told {reader.focus()}; news {reader.news()[told:]}")
        if secret:
            found = leaks(game.page, reader, secret)
            checks.check(not found, f"{step}: the dealer's face-down card \"{secret}\" is given "
                                    f"away before the hand ends, in {'; '.join(found)}")
    return True


def keep(work, name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as out:
        out.write(data)
    return path


def report_news(reader):
    note("What a screen reader was told (the live region, in order):")
    for words in reader.news():
        note(f"  \"{words}\"")
