#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The menus, the side windows and the end of the game on the page, played
in a browser on the scripted table (test_page.cpp, ?table=hands) and checked
as a screen reader user hears them:

    menus_and_windows.py --page <folder> --serve <serve.py> --work <folder>
                         --url <maker's web address> --mail <maker's mail address>
                         --version <game version> [--engine chromium|firefox|webkit]
                         [--screen <w>x<h>x<ratio>]

1. "Juego Nuevo" from the "Juego" menu by the mouse after a bet, and F2
   during the player's turn: money 300, bet 0, the table cleared, the hand
   in play ended without its face-down card ever being told, the news
   "Juego Nuevo. Tu dinero: 300" and the focus on the first chip.
2. The menus by keys: F10 opens "Juego" on "Juego Nuevo", Escape goes back
   to the menu bar's "Juego" and again to the table; Alt alone does the same
   with the menu bar.
3. "Reglas" and "Acerca de" from the "Ayuda" menu by keys: each opens as a
   dialog with the focus on "Aceptar", its words told once as news, and
   closes by Escape (Rules) or Enter on "Aceptar" (About). About's web
   address opens in a new tab and its mail address goes to the mail program,
   while the game's page stays as it was (what the browser hands to the mail
   program only Chromium tells).
4. Ctrl+X ("Salir"): the page says the game is over, with the focus on
   "Jugar otra vez", which starts a new game.
On the desktop's 1280×800 screen, or --screen (a phone's where the ratio is
over 1, where the page lays the game out for it), with the same checks.
Exits 0 when every check passed, 1 otherwise.
"""

import sys

from harness import ENGINES, Checks, Failure, Session, poll
from game import (DEAL_2, HOLE_2, NEW_GAME, Game, Reader, arguments, matches,
                  report_news, run_steps)
from screens import SCREEN_OPTION, open_screen

BUTTON = "button"
ITEM = "menuitem"
# The rules as the Rules window shows them, spacing included.
RULES = ('Primero se hace una apuesta y luego se presiona el bóton "Repartir".Se reparten dos '
         "cartas a cada jugador, una de las cartas del dealer se encuntra cubierta." + " " * 33 +
         "El  objetivo del juego es llegar a 21, lo cual se logra sumando las cartas que se "
         "tienen (10,11,12 y 13, valen 10. A si está primera vale 11, sino, vale 1). Si se tiene "
         "A y una carta que vale 10, se tiene Black Jack y se gana 2 y 1/2 veces lo que se "
         "apostó, en caso contrario, se gana dos veces los que apostó.")
CLOSED = {"popup": {}, "window": "frmZarn", "focus": "txtMoney"}
# Where the focus is on a table just opened, and back there after a window
# or the menus.
AT_TABLE = ("Tu dinero", "textbox", "300")


def check_window(reader, checks, step, role, name):
    seen = poll(lambda: reader.focus_window() == (role, name), 10, 0.1)
    checks.check(seen, f"{step}: a reader is told the focus is in {reader.focus_window()}, "
                       f"not in the {role} \"{name}\"")


def resets(game, reader, checks):
    # The first shuffle dealt hand 1's cards; "Juego Nuevo" shuffles hand 2's.
    steps = [
        ("chip of 1", "imgCoin1", {"bet": "1", "money": "299"}, None,
         ["Apuesta: 1. Tu dinero: 299"]),
        ("the \"Juego\" menu", "menu:Game", {"popup": "Game"}, None, []),
    ]
    if not run_steps(game, reader, checks, steps, "mouse", None, "new game by the mouse: "):
        return
    steps = [
        ("\"Juego Nuevo\"", "item:NewGame",
         {"money": "300", "bet": "0", "places": [], "popup": {}}, ("Ficha de 1", BUTTON),
         [NEW_GAME]),
        ("chip of 1", "imgCoin1", {"bet": "1", "money": "299"}, None,
         ["Apuesta: 1. Tu dinero: 299"]),
        ("Repartir", "cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]},
         ("Pedir", BUTTON), [DEAL_2]),
        # A reset ends the hand in play: nothing of it stays live.
        ("F2 in the player's turn", "key:F2",
         {"money": "300", "bet": "0", "places": [], "enabled": []}, ("Ficha de 1", BUTTON),
         [NEW_GAME]),
    ]
    run_steps(game, reader, checks, steps, "mouse", HOLE_2, "new game: ")


def menus_by_keys(game, reader, checks):
    steps = [
        ("F10", "key:F10", {"popup": "Game:NewGame"}, ("Juego Nuevo", ITEM), []),
        ("Escape in the open menu", "key:Escape", {"popup": {}}, ("Juego", ITEM), []),
        ("Escape on the menu bar", "key:Escape", {"popup": {}, "focus": "txtMoney"}, AT_TABLE,
         []),
    ]
    run_steps(game, reader, checks, steps, "keys", None, "menus: ")


def alt_alone(game, reader, checks):
    steps = [
        ("Alt alone", "key:Alt", {"popup": {}}, ("Juego", ITEM), []),
        ("Alt again", "key:Alt", {"popup": {}, "focus": "txtMoney"}, AT_TABLE, []),
    ]
    run_steps(game, reader, checks, steps, "keys", None, "menus: ")


def rules(game, reader, checks):
    steps = [
        ("F10", "key:F10", {"popup": "Game:NewGame"}, ("Juego Nuevo", ITEM), []),
        ("Right", "key:ArrowRight", {"popup": "Help:Reglasz"}, ("Reglas", ITEM), []),
        ("Enter on \"Reglas\"", "key:Enter", {"popup": {}, "side": "frmRules",
                                              "window": "frmRules"},
         ("Aceptar", BUTTON), [RULES]),
    ]
    if not run_steps(game, reader, checks, steps, "keys", None, "Rules: "):
        return
    check_window(reader, checks, "Rules", "dialog", "Reglas")
    steps = [("Escape", "key:Escape", {"no side": "frmRules", **CLOSED}, AT_TABLE, [])]
    run_steps(game, reader, checks, steps, "keys", None, "Rules: ")


def about(game, reader, checks, options):
    told = (f"{options.url}. {options.mail}. Versión {options.version}. "
            "Domingo, 21 de Diciembre del 2003")
    steps = [
        ("F10", "key:F10", {"popup": "Game:NewGame"}, ("Juego Nuevo", ITEM), []),
        ("Right", "key:ArrowRight", {"popup": "Help:Reglasz"}, ("Reglas", ITEM), []),
        ("Down", "key:ArrowDown", {"popup": "Help:About"}, ("Acerca de", ITEM), []),
        ("Enter on \"Acerca de\"", "key:Enter",
         {"popup": {}, "side": "frmAcerca", "window": "frmAcerca"}, ("Aceptar", BUTTON), [told]),
    ]
    if not run_steps(game, reader, checks, steps, "keys", None, "About: "):
        return
    check_window(reader, checks, "About", "dialog", "Black Jack")

    page = game.page
    address = page.evaluate("location.href")
    page.evaluate("window.blackjackStays = true")

    def stayed(step):
        checks.check(page.evaluate("location.href") == address,
                     f"About, {step}: the game's tab is at {page.evaluate('location.href')}, "
                     f"not {address}")
        checks.check(page.evaluate("window.blackjackStays === true && "
                                   "document.body.dataset.state === 'playing'"),
                     f"About, {step}: the game's page was left or reloaded")
        checks.check(matches(game.state(), {"side": "frmAcerca"}),
                     f"About, {step}: the About window is gone")

    # The web address: a new tab, opened by the game's page as the player's
    # click (a popup blocker stops one opened without a click).
    since = page.mark()
    game.press("frmAcerca/Label2")

    def opened(tab_there):
        # The page's ask, with the tab it opened where the browser tells it.
        return [o for o in page.opened_since(since) if o["url"] == options.url
                and not (tab_there and o.get("opener", "") is None)]

    asked = poll(lambda: opened(True), 20) or opened(False)
    checks.check(asked, f"About, the web address: the page did not open {options.url} in a new "
                        f"tab (it opened {page.opened_since(since)})")
    if asked and asked[0]["gesture"] is not None:
        checks.check(asked[0]["gesture"] is True,
                     "About, the web address: opened without the player's click, which a "
                     "browser's popup blocker stops")
    if asked and "opener" in asked[0]:
        checks.check(asked[0]["opener"] == page.opener_id,
                     f"About, the web address: the new tab was opened by {asked[0]['opener']}, "
                     "not by the game's page")
    stayed("the web address")

    # The mail address: handed to the mail program, as a mailto: address the
    # page opens or goes to (which the browser passes on), never replacing
    # the game. Only Chromium tells a test what it hands on.
    if page.can("protocol"):
        mail = f"mailto:{options.mail}"
        since = page.mark()
        game.press("frmAcerca/Label4")
        asked = poll(lambda: [o for o in page.opened_since(since) if o["url"] == mail], 20)
        checks.check(asked, f"About, the mail address: the page did not ask the browser for "
                            f"{mail}")
    else:
        game.press("frmAcerca/Label4")
    stayed("the mail address")
    # The player comes back to the game's tab from the one the web address
    # opened.
    page.bring_to_front()

    steps = [("Enter on \"Aceptar\"", "key:Enter", {"no side": "frmAcerca", **CLOSED}, AT_TABLE,
              [])]
    run_steps(game, reader, checks, steps, "keys", None, "About: ")


def leave_and_return(game, reader, checks):
    page = game.page
    page.key("Control+x")
    try:
        page.wait_for("document.body.dataset.state === 'ended'", 20,
                      what="Ctrl+X (\"Salir\"): the page does not say the game has ended")
    except Failure as failure:
        checks.fail(str(failure))
        return
    ok, seen = reader.wait_focus(("Jugar otra vez", BUTTON))
    checks.check(ok, f"Salir: a reader is told the focus is on {seen}, not on \"Jugar otra vez\"")
    said = reader.words()
    checks.check(any("La partida ha terminado." in words for words in said),
                 "Salir: the accessibility tree does not say \"La partida ha terminado.\"")
    box = page.evaluate("(() => { const r = document.querySelector('#ended button')"
                        ".getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
    page.evaluate("window.blackjackEnded = true")
    page.click(box[0] + box[2] / 2, box[1] + box[3] / 2)
    try:
        page.wait_for("window.blackjackEnded === undefined && document.readyState === 'complete'",
                      30, what="\"Jugar otra vez\" did not load the game again")
    except Failure as failure:
        checks.fail(str(failure))
        return
    state = game.wait_started()
    checks.check(matches(state, {"money": "300", "bet": "0", "places": [], "outcomes": []}),
                 f"\"Jugar otra vez\": the new game does not start afresh: {state}")
    ok, seen = reader.wait_focus(("Tu dinero", "textbox", "300"))
    checks.check(ok, f"\"Jugar otra vez\": a reader is told the focus is on {seen}")


def main():
    options = arguments(__doc__, SCREEN_OPTION, (["--url"], {"required": True}),
                        (["--mail"], {"required": True}), (["--version"], {"required": True}),
                        engines=ENGINES)
    checks = Checks(f"The menus, the side windows and the end of the game in {options.engine}")
    with Session(options.work, options.engine) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        open_screen(page, options.screen)
        game = Game(page)
        # Each part on the game as it opens, so that one fault does not
        # hide the others.
        for part in (resets, menus_by_keys, alt_alone, rules,
                     lambda *shared: about(*shared, options), leave_and_return):
            reader = Reader(page)
            try:
                game.open(server.url, "hands")
                part(game, reader, checks)
                report_news(reader)
            except Failure as failure:
                checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
