#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's table for screen readers, as Chromium gives it to them: its
accessibility tree, and what a finger exploring the screen finds.

    reader_table.py hands|winning|broke --page <folder> --serve <serve.py> --work <folder>

At each moment of play, the tree under the page's table holds exactly what a
Linux screen reader finds in the game's windows through AT-SPI (the Linux
tests, tests/atspi/, and tests/tst_accessibility.cpp), in the same order, with
the same names, roles and states (but for the menu bar's name, "Menú",
which Orca's browse mode cannot live with; the roles as Chromium names the web's:
a push button is a button, a read-only text a read-only textbox with its
amount, a label static text, the table's area the group "Mesa", the side
windows dialogs, the out-of-money box an alert dialog). The only thing left
out is the newest news, which the page's log carries.

Elements are never taken out and put back (a reader takes that for an
element gone and a new one, and the page's focus in it would be lost).
Each element's box lies within one CSS pixel of where Qt draws its widget,
and DOM.getNodeForLocation at the box's middle finds that element, never the
canvas; where a window lies over it, the window is found instead (a finger
never reaches what lies beneath a window). Elements that stay are the same
elements of the page from one move to the next and across a resize. The
dealer's face-down card is in none of it before "Parar".

  hands    ?table=hands: the table as it opens, after a bet, dealt, with the
           "Juego" menu open, with the Rules and About windows, at 1280×800
           (ratio 1); dealt again after the window is made 960×600; played to
           its end on a phone (390×844, ratio 3); ended, with the Rules
           window, and cleared by "Continuar", on the phone turned (844×390).
  winning  ?table=winning: the winner window, at 1280×800.
  broke    ?table=broke: the out-of-money box, at 1280×800.
Exits 0 when every check passed, 1 otherwise.
"""

import sys

from cdp import Checks, Failure, ProtocolError, Session, note, poll
from game import HOLE_1, Game, Reader, arguments, leaks, matches, spoken
from menus_and_windows import RULES

CHIPS = [("imgCoin1", "Ficha de 1"), ("imgCoin2", "Ficha de 5"), ("imgCoin3", "Ficha de 10"),
         ("imgCoin4", "Ficha de 15"), ("imgCoin5", "Ficha de 20")]
BUTTONS = [("cmd2", "Repartir"), ("cmdHit", "Pedir"), ("cmdStand", "Parar"),
           ("cmdContinue", "Continuar")]
# The roles of the elements a reader meets; the rest of Chromium's tree
# (generic boxes, inline text) is how it lays them out.
ELEMENT_ROLES = ("menubar", "menuitem", "menu", "group", "image", "button", "textbox",
                 "StaticText", "paragraph", "dialog", "alertdialog", "link")
ROOT = "bj-reader-table"


class Expect:
    """An element a Linux reader finds: where Qt draws it (a place of the
    test page's record, see box()), its name, its role, its states."""

    def __init__(self, place, name, role, **states):
        self.place = place
        self.name = name
        self.role = role
        self.states = states

    def box(self, state):
        """Where Qt draws it on the page, in CSS pixels (x, y, width, height):
        "rects:cmd2", "drawn:Dealer(2)", "popup", "item:NewGame",
        "window:frmRules" (its frame), "window:frmRules:cmdOk" (a button or
        label of it)."""
        kind, _, key = self.place.partition(":")
        if kind in ("rects", "drawn"):
            return state[kind][key]
        if kind == "popup":
            return state["popup"]["rect"]
        if kind == "item":
            return state["popup"]["items"][key]
        name, _, element = key.partition(":")
        window = next(w for w in state["windows"] if w["name"] == name or w["class"] == name)
        if not element:
            return window["frame"]
        return window["buttons"].get(element) or window["labels"][element]

    def __repr__(self):
        return f"{self.role} \"{self.name[:40]}\""


def table(state, focus=None, menu=None, cards=(), back=False, message=""):
    """The main window as a Linux reader finds it, from the table's own
    record of what is enabled and what the fields hold; `cards` are (place,
    name) of the cards lying face up."""
    # The menu bar, "Menú" on the desktops, is unnamed on the page: Orca's
    # browse mode cannot leave a named one (it reads it again at every line).
    found = [Expect("drawn:menuBar", "", "menubar")]
    for key, title in (("Game", "Juego"), ("Help", "Ayuda")):
        found.append(Expect(f"rects:menu:{key}", title, "menuitem", expanded=menu == key,
                            focused=focus == f"menu:{key}"))
        if menu == key:
            found.append(Expect("popup", "", "menu"))
            items = {"Game": [("NewGame", "Juego Nuevo"), ("Exit", "Salir")],
                     "Help": [("Reglasz", "Reglas"), ("About", "Acerca de")]}[key]
            for item, name in items:
                found.append(Expect(f"item:{item}", name, "menuitem",
                                    focused=state["popup"].get("active") == item))
    found.append(Expect("rects:table", "Mesa", "group"))
    for place, name in cards:
        found.append(Expect(f"drawn:Dealer({place})", name, "image"))
    # The chips can bet while no hand is on the table.
    chips_on = not state["places"]
    for key, name in CHIPS:
        found.append(Expect(f"rects:{key}", name, "button", disabled=not chips_on,
                            focused=focus == key))
    if message:
        found.append(Expect("drawn:lblMensaje", message, "StaticText"))
    found.append(Expect("rects:txtBet", "Apuesta", "textbox", readonly=True, value=state["bet"],
                        focused=focus == "txtBet"))
    found.append(Expect("rects:txtMoney", "Tu dinero", "textbox", readonly=True,
                        value=state["money"], focused=focus == "txtMoney"))
    for key, name in BUTTONS:
        found.append(Expect(f"rects:{key}", name, "button", disabled=key not in state["enabled"],
                            focused=focus == key))
    if back:
        found.append(Expect("drawn:imgZarn", "Carta tapada del dealer", "image"))
    return [("table", found)]


def rules():
    return [("frmRules", [Expect("window:frmRules", "Reglas", "dialog"),
                          Expect("window:frmRules:Label1", spoken(RULES), "StaticText"),
                          Expect("window:frmRules:cmdOk", "Aceptar", "button", focused=True)])]


def about():
    return [("frmAcerca", [
        Expect("window:frmAcerca", "Black Jack", "dialog"),
        Expect("window:frmAcerca:Label2", "https://example.org/blackjack", "link"),
        Expect("window:frmAcerca:Label4", "blackjack@example.org", "link"),
        Expect("window:frmAcerca:Label3", "Versión 1.0.7", "paragraph"),
        Expect("window:frmAcerca:Label5", "Domingo, 21 de Diciembre del 2003", "paragraph"),
        Expect("window:frmAcerca:cmdOk", "Aceptar", "button", focused=True)])]


def winner():
    return [("frmWinner", [Expect("window:frmWinner", "Felicitaciones!!!", "dialog"),
                           Expect("window:frmWinner:Label1", "Venciste a Dealer", "StaticText"),
                           Expect("window:frmWinner:Label2", "¡Gracias por jugar!", "StaticText"),
                           Expect("window:frmWinner:Command1", "Aceptar", "button",
                                  focused=True)])]


def out_of_money():
    return [("outOfMoney", [
        Expect("window:outOfMoney", "Black Jack", "alertdialog"),
        Expect("window:outOfMoney:qt_msgbox_label", "Lo siento, ya no tienes dinero",
               "StaticText"),
        Expect("window:outOfMoney:OK", "OK", "button", focused=True)])]


class ReaderView:
    """What Chromium gives a reader of the page, through the DevTools protocol."""

    def __init__(self, page):
        self.page = page

    def elements(self):
        """The nodes of the page's table a reader meets, in the reader's order,
        each with its name (a paragraph's, its words)."""
        tree = self.page.ax_tree()
        root = self.root_backend()
        top = next((n for n in tree.nodes if n.get("backendDOMNodeId") == root), None)
        if top is None:
            raise Failure(f"the accessibility tree has no #{ROOT}")
        found = []

        def visit(node, inside_text):
            role = tree.role(node)
            if role in ELEMENT_ROLES and not (role == "StaticText" and inside_text):
                name = tree.text(node) if role == "paragraph" else tree.name(node)
                found.append((node, name))
            for child in tree.children(node):
                visit(child, inside_text or role in ("textbox", "StaticText", "paragraph", "button",
                                                     "link", "menuitem"))

        for child in tree.children(top):
            visit(child, False)
        return tree, found

    def root_backend(self):
        if not hasattr(self, "_root"):
            self.page.send("DOM.getDocument", depth=0)
            found = self.page.send("Runtime.evaluate",
                                   expression=f"document.getElementById('{ROOT}')")
            object_id = found["result"].get("objectId")
            if not object_id:
                raise Failure(f"the page has no #{ROOT}")
            self._root = self.page.send("DOM.describeNode", objectId=object_id)["node"][
                "backendNodeId"]
        return self._root

    def call(self, backend, function, *arguments):
        """Runs `function` on the DOM node `backend` in the page."""
        node = self.page.send("DOM.resolveNode", backendNodeId=backend)["object"]["objectId"]
        result = self.page.send("Runtime.callFunctionOn", objectId=node,
                                functionDeclaration=function, returnByValue=True,
                                arguments=list(arguments))
        return result["result"].get("value")

    def box(self, backend):
        """The box of a node's element (a text's, for a static text)."""
        return self.call(backend, "function() { const e = this.nodeType === 3 ? "
                                  "this.parentElement : this; const r = e.getBoundingClientRect();"
                                  " return [r.x, r.y, r.width, r.height]; }")

    def under(self, x, y):
        """The node a finger finds at (x, y): Chromium's own hit test."""
        hit = self.page.send("DOM.getNodeForLocation", x=round(x), y=round(y),
                             includeUserAgentShadowDOM=False)
        return hit.get("backendNodeId")

    def describe(self, hit):
        """A node as a person reading the log knows it."""
        if hit is None:
            return "nothing"
        return self.call(hit, "function() { const e = this.nodeType === 3 ? this.parentElement : "
                              "this; return e.tagName.toLowerCase() + (e.id ? '#' + e.id : '') + "
                              "(e.getAttribute('role') ? ' ' + e.getAttribute('role') : '') + "
                              "(e.getAttribute('aria-label') ? ' \"' + e.getAttribute('aria-label')"
                              " + '\"' : ''); }")

    def within(self, backend, hit):
        """Whether the hit node is `backend`'s element or lies in it."""
        node = self.page.send("DOM.resolveNode", backendNodeId=hit)["object"]["objectId"]
        return self.call(backend, "function(hit) { const e = this.nodeType === 3 ? "
                                  "this.parentElement : this; return e === hit || e.contains(hit);"
                                  " }", {"objectId": node})


def check_moment(game, reader_page, checks, moment, windows, secret=None):
    """Checks the tree at one moment against what a Linux reader finds
    (`windows`: (window name, [Expect]), bottom first)."""
    state = game.state()
    tree, named = reader_page.elements()
    nodes = [node for node, _ in named]
    expected = [expect for _, found in windows for expect in found]
    got = [(tree.role(node), spoken(name)) for node, name in named]
    want = [(expect.role, spoken(expect.name)) for expect in expected]
    if not checks.check(got == want, f"{moment}: the page's table holds {got}, "
                                     f"not what a Linux reader finds: {want}"):
        return
    # Where each window lies, to know which elements it covers.
    frames = []
    for window, found in windows:
        frames.append((window, found[0].box(state) if window != "table" else None))
    check_no_moves(game.page, checks, moment)
    note(f"{moment}:")
    for node, expect in zip(nodes, expected):
        where = f"{moment}: {expect}"
        for name, wanted in expect.states.items():
            if name == "value":
                have = str(tree.value(node, "value"))
            else:
                have = bool(tree.prop(node, name))
            checks.check(have == wanted, f"{where}: {name} is {have}, not {wanted}")
        backend = node.get("backendDOMNodeId")
        box = reader_page.box(backend)
        drawn = expect.box(state)
        checks.check(all(abs(a - b) <= 1 for a, b in zip(box, drawn)),
                     f"{where}: lies at {fmt(box)}, Qt draws it at {fmt(drawn)}")
        # A finger at its middle: the element, or the window over it.
        x, y = box[0] + box[2] / 2, box[1] + box[3] / 2
        hit = reader_page.under(x, y)
        owner = next(i for i, (_, found) in enumerate(windows) if expect in found)
        over = [frame for _, frame in frames[owner + 1:]
                if frame and frame[0] <= x <= frame[0] + frame[2]
                and frame[1] <= y <= frame[1] + frame[3]]
        if over:
            cover = next(node for node, e in zip(nodes, expected) if e.box(state) == over[-1])
            checks.check(reader_page.within(cover.get("backendDOMNodeId"), hit),
                         f"{where}: a finger at its middle ({x:.0f}, {y:.0f}) under the window "
                         f"over it finds {reader_page.describe(hit)}, not that window")
            found_as = "the window over it"
        else:
            checks.check(hit is not None and reader_page.within(backend, hit),
                         f"{where}: a finger at its middle ({x:.0f}, {y:.0f}) finds "
                         f"{reader_page.describe(hit)}, not it")
            found_as = "itself"
        states = ", ".join(f"{k}={v}" for k, v in expect.states.items() if v not in (False, ""))
        note(f"  {expect.role:11} {expect.name[:50]!r:52} {states:28} {fmt(box)}  "
             f"middle: {found_as}")
    if secret:
        found = leaks(game.page, Reader(game.page), secret)
        checks.check(not found, f"{moment}: the dealer's face-down card \"{secret}\" is given "
                                f"away in {'; '.join(found)}")


def fmt(box):
    x, y, w, h = box
    return f"{x:.1f},{y:.1f} {w:.1f}×{h:.1f}"


def watch_moves(page):
    """From now on, notes every element of the page's table taken out and
    put back (a move), which a reader takes for an element gone and a new
    one, and which loses the page's focus in it."""
    page.evaluate(
        "(() => { window.blackjackMoved = []; new MutationObserver((records) => {"
        " for (const record of records) for (const node of record.removedNodes)"
        "  if (node.isConnected && node.nodeType === 1) window.blackjackMoved.push("
        "   (node.getAttribute('aria-label') || node.getAttribute('role') || node.tagName));"
        " }).observe(document.getElementById('" + ROOT + "'), {childList: true, subtree: true});"
        " })()")


def check_no_moves(page, checks, moment):
    moved = page.evaluate("window.blackjackMoved.splice(0)")
    checks.check(not moved, f"{moment}: elements of the page's table were taken out and put "
                            f"back: {moved}")


def keep_elements(page):
    """Marks the page's elements now, to tell later whether they stayed."""
    page.evaluate(f"window.blackjackKept = Array.from(document.querySelectorAll("
                  f"'#{ROOT} [aria-label]'), e => [e.getAttribute('aria-label'), e])")


def check_kept(page, checks, moment, names):
    """The elements named that were there when kept are the same elements."""
    same = page.evaluate(
        "(() => { const names = " + repr(list(names)).replace("'", '"') + ";"
        " return names.filter(n => { const kept = window.blackjackKept.find(k => k[0] === n);"
        " return !kept ? n + ' (not there before)' : !kept[1].isConnected ||"
        " document.querySelector('#" + ROOT + " [aria-label=\"' + n + '\"]') !== kept[1]; }); })()")
    checks.check(not same, f"{moment}: the page made these elements anew instead of keeping "
                           f"them: {same}")


def settle(game, condition, what):
    state = game.wait(condition, what)
    # The page's table follows the game within a turn of its event loop.
    poll(lambda: False, 0.3)
    return state


def cards_of(state, names):
    return [(place, names[place]) for place in state["places"] if place in names]


HAND_1 = {1: "Carta del dealer: Rey de picas", 2: "Carta del dealer: 5 de corazones",
          3: "Carta del dealer: 9 de tréboles", 6: "Tu carta: 7 de diamantes",
          7: "Tu carta: 4 de tréboles", 8: "Tu carta: Reina de corazones"}
ENDED_1 = "Ganaste, tienes 21 y el dealer tiene 24"


def play_hands(game, reader_page, checks, url):
    page = game.page
    page.set_viewport(1280, 800, 1)
    game.open(url, "hands")
    watch_moves(page)
    state = settle(game, lambda s: s["focus"] == "txtMoney", "the focus on the money")
    check_moment(game, reader_page, checks, "1280×800, as the table opens",
                 table(state, focus="txtMoney"))
    game.press("imgCoin1")
    game.press("imgCoin2")
    state = settle(game, lambda s: s["bet"] == "6", "a bet of 6")
    check_moment(game, reader_page, checks, "1280×800, after a bet of 1 and 5",
                 table(state, focus=state["focus"]))
    keep_elements(page)
    game.press("cmd2")
    state = settle(game, lambda s: s["places"] == [2, 6, 7] and s["focus"] == "cmdHit", "the deal")
    dealt = dict(focus="cmdHit", cards=cards_of(state, HAND_1), back=True)
    check_moment(game, reader_page, checks, "1280×800, dealt", table(state, **dealt), HOLE_1)
    check_kept(page, checks, "1280×800, dealt",
               ["Ficha de 1", "Tu dinero", "Apuesta", "Pedir", "Repartir", "Juego", "Mesa"])
    keep_elements(page)
    page.key("F10")
    state = settle(game, lambda s: matches(s, {"popup": "Game:NewGame"}), "the Juego menu")
    check_moment(game, reader_page, checks, "1280×800, the \"Juego\" menu open by F10",
                 table(state, menu="Game", cards=dealt["cards"], back=True), HOLE_1)
    page.key("Escape")
    page.key("Escape")
    page.key("F10")
    page.key("ArrowRight")
    page.key("Enter")
    state = settle(game, lambda s: matches(s, {"side": "frmRules", "window": "frmRules"}),
                   "the Rules window")
    check_moment(game, reader_page, checks, "1280×800, the Rules window",
                 table(state, **{**dealt, "focus": None}) + rules(), HOLE_1)
    page.key("Escape")
    settle(game, lambda s: matches(s, {"no side": "frmRules", "window": "frmZarn"}), "no Rules")
    page.key("F10")
    page.key("ArrowRight")
    page.key("ArrowDown")
    page.key("Enter")
    state = settle(game, lambda s: matches(s, {"side": "frmAcerca", "window": "frmAcerca"}),
                   "the About window")
    check_moment(game, reader_page, checks, "1280×800, the About window",
                 table(state, **{**dealt, "focus": None}) + about(), HOLE_1)
    page.key("Enter")
    state = settle(game, lambda s: matches(s, {"no side": "frmAcerca", "window": "frmZarn"}),
                   "no About")

    # A smaller window: the table drawn again at the scale that fills it.
    page.set_viewport(960, 600, 1)
    state = settle(game, lambda s: abs(s["rects"]["window"][2] - 960) <= 1, "the table at 960")
    check_moment(game, reader_page, checks, "960×600 after a resize",
                 table(state, focus=state["focus"], cards=dealt["cards"], back=True), HOLE_1)
    check_kept(page, checks, "960×600 after a resize",
               ["Ficha de 1", "Tu dinero", "Pedir", "Carta del dealer: 5 de corazones"])

    # A phone, upright, played by touch.
    page.set_viewport(390, 844, 3, mobile=True, touch=True)
    state = settle(game, lambda s: abs(s["rects"]["window"][2] - 390) <= 1, "the table at 390")
    check_moment(game, reader_page, checks, "390×844 at ratio 3, dealt",
                 table(state, focus=state["focus"], cards=dealt["cards"], back=True), HOLE_1)
    game.press("cmdHit", "touch")
    settle(game, lambda s: s["places"] == [2, 6, 7, 8], "the card drawn")
    game.press("cmdStand", "touch")
    state = settle(game, lambda s: matches(s, {"outcome": ENDED_1, "enabled": ["cmdContinue"]}),
                   "the hand ended")
    ended = dict(focus="cmdContinue", cards=cards_of(state, HAND_1), message=ENDED_1)
    check_moment(game, reader_page, checks, "390×844 at ratio 3, the hand ended",
                 table(state, **ended))

    # The phone turned.
    page.set_viewport(844, 390, 3, mobile=True, touch=True)
    state = settle(game, lambda s: abs(s["rects"]["window"][3] - 390) <= 1, "the table turned")
    check_moment(game, reader_page, checks, "844×390 at ratio 3, the hand ended",
                 table(state, **ended))
    page.key("F10")
    page.key("ArrowRight")
    page.key("Enter")
    state = settle(game, lambda s: matches(s, {"side": "frmRules", "window": "frmRules"}),
                   "the Rules window")
    check_moment(game, reader_page, checks, "844×390 at ratio 3, the Rules window",
                 table(state, **{**ended, "focus": None}) + rules())
    page.key("Escape")
    settle(game, lambda s: matches(s, {"no side": "frmRules", "window": "frmZarn"}), "no Rules")
    # The cards go: what stays stays where it is, the focus on "Continuar"
    # until it moves to the first chip.
    game.press("cmdContinue", "touch")
    state = settle(game, lambda s: s["places"] == [] and s["focus"] == "imgCoin1", "a new hand")
    check_moment(game, reader_page, checks, "844×390 at ratio 3, after \"Continuar\"",
                 table(state, focus="imgCoin1"))


# The hands that end in a window of their own: the chip bet, the bet and the
# money the hand ends with, the window, its words for the log, and what a
# Linux reader finds in it.
ENDINGS = {
    "winning": ("imgCoin3", "10", "5000", "frmWinner", "the winner window", winner),
    "broke": ("imgCoin2", "5", "0", "outOfMoney", "the out-of-money box", out_of_money),
}


def play_to_window(name):
    chip, bet, money, window, label, found = ENDINGS[name]

    def play(game, reader_page, checks, url):
        page = game.page
        page.set_viewport(1280, 800, 1)
        game.open(url, name)
        watch_moves(page)
        game.press(chip)
        settle(game, lambda s: s["bet"] == bet, f"a bet of {bet}")
        game.press("cmd2")
        settle(game, lambda s: "cmdStand" in s["enabled"], "the deal")
        game.press("cmdStand")
        settle(game, lambda s: s["money"] == money and "cmdContinue" in s["enabled"],
               "the end of the hand")
        game.press("cmdContinue")
        state = settle(game, lambda s: matches(s, {"side": window, "window": window}), label)
        check_moment(game, reader_page, checks, f"1280×800, {label}", table(state) + found())

    return play


PLAYS = {"hands": play_hands, "winning": play_to_window("winning"),
         "broke": play_to_window("broke")}


def main():
    options = arguments(__doc__, (["table"], {"choices": sorted(PLAYS)}))
    checks = Checks(f"The page's table for readers ({options.table})")
    with Session(options.work) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        game = Game(page)
        try:
            PLAYS[options.table](game, ReaderView(page), checks, server.url)
        except (Failure, ProtocolError) as failure:
            checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
