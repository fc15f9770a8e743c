#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game kept in its tab, on the scripted table (test_page.cpp,
?table=hands), in a real browser:

    kept_game.py --page <folder> --serve <serve.py> --work <folder> [--engine <engine>]

Reloads: the page is reloaded at a moment of play, as a reload, a tab the
browser dropped or a browser started again with its tabs brings it back:
  - after "Repartir", and after a "Pedir", in hand 1;
  - with the Rules window open over hand 1;
  - between hands, a bet made on hand 2's shuffle, which a new game would
    not deal (the deck is kept: no second chance by reloading);
  - after "Juego Nuevo", and after "Salir";
  - with the out-of-money box open (?table=broke), and with the winner
    window open (?table=winning).
Each time the table comes back as it was (money, bet, cards shown, enabled
buttons, the focus, the windows open, and the same picture to the pixel but
for the winner window, whose picture blinks), or
anew at 300 after "Salir"; the dealer's face-down card is nowhere in the page
or its accessibility tree; a reader is told where the focus is, and a window
that opens again its words, and nothing else; and the hand played on ends
as it ends without the reload.

Tampered stores: a kept game that is damaged or written by hand (cut short,
of the wrong types, money of 10^12, a card twice in the deck, the dealer's
face-down card turned up, impossible totals, a future version, not JSON at
all) is refused with a message on the console, and a new game starts at
300; the store unchanged is taken up.

Prints what is kept (its size) and how long each reload took to show the
table again. In WebKitGTK a reader's focus is not checked (the page does
not yet tell it there, README), nor the console, which its driver does not
read. Exits 0 when every check passed, 1 otherwise.
"""

import json
import os
import sys
import time

import png
from harness import ENGINES, Checks, Failure, Session, note, poll
from game import (DEAL_1, DEAL_2, HIT_1, HIT_2, HOLE_1, STAND_1, Game, Reader,
                  arguments, keep_game, kept_game, leaks, matches, report_news,
                  run_steps, summary)
from menus_and_windows import RULES
from money_windows import BROKE, BROKE_AFTER, BROKE_CLOSE, BROKE_END, WINNING, WINNING_END
from pictures import settled_frame

BUTTON = "button"

CHIPS = [
    ("chip of 1", "imgCoin1", {"bet": "1", "money": "299"}, None, ["Apuesta: 1. Tu dinero: 299"]),
    ("chip of 5", "imgCoin2", {"bet": "6", "money": "294"}, None, ["Apuesta: 6. Tu dinero: 294"]),
]
DEAL = [("Repartir", "cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]},
         ("Pedir", BUTTON), [DEAL_1])]
HIT = [("Pedir", "cmdHit", {"places": [2, 6, 7, 8]}, None, [HIT_1])]
STAND = [("Parar", "cmdStand",
          {"outcome": "Ganaste, tienes 21 y el dealer tiene 24", "money": "306", "bet": "0",
           "enabled": ["cmdContinue"], "places": [1, 2, 3, 6, 7, 8]},
          ("Continuar", BUTTON), [STAND_1])]
HAND_1 = CHIPS + DEAL + HIT + STAND + [
    ("Continuar", "cmdContinue", {"places": [], "enabled": [], "money": "306"},
     ("Ficha de 1", BUTTON), []),
]
RULES_OPEN = [
    ("the \"Ayuda\" menu", "menu:Help", {"popup": "Help"}, None, []),
    ("\"Reglas\"", "item:Reglasz", {"side": "frmRules", "window": "frmRules"},
     ("Aceptar", BUTTON), [RULES]),
]
RULES_CLOSED = [
    ("Escape in the Rules", "key:Escape", {"no side": "frmRules", "window": "frmZarn"},
     ("Pedir", BUTTON), []),
]
HAND_2 = [
    ("Repartir", "cmd2", {"places": [2, 6, 7], "enabled": ["cmdHit", "cmdStand"]},
     ("Pedir", BUTTON), [DEAL_2]),
    ("Pedir (passes 21)", "cmdHit",
     {"outcome": "Perdiste, tienes 29 y el dealer tiene 18", "money": "305", "bet": "0",
      "enabled": ["cmdContinue"], "places": [1, 2, 6, 7, 8]},
     ("Continuar", BUTTON), [HIT_2]),
]
NEW_GAME = [("F2", "key:F2", {"money": "300", "bet": "0", "places": [], "enabled": []},
             ("Ficha de 1", BUTTON), ["Juego Nuevo. Tu dinero: 300"])]

# Each moment: its name, the scripted table, the moves to it, the dealer's
# face-down card while it is face down, what a reader is told as the page
# comes back, the moves after the reload, which end as they end without it,
# and whether the page holds still to be compared to the pixel (the winner
# window's picture blinks).
MOMENTS = [
    ("after \"Repartir\"", "hands", CHIPS + DEAL, HOLE_1, [], HIT + STAND, True),
    ("after a \"Pedir\"", "hands", CHIPS + DEAL + HIT, HOLE_1, [], STAND, True),
    ("with the Rules window open", "hands", CHIPS + DEAL + RULES_OPEN, HOLE_1, [RULES],
     RULES_CLOSED + HIT + STAND, True),
    ("between hands, on hand 2's shuffle", "hands", HAND_1 + [
        ("chip of 1", "imgCoin1", {"bet": "1", "money": "305"}, None,
         ["Apuesta: 1. Tu dinero: 305"])], None, [], HAND_2, True),
    ("after \"Juego Nuevo\"", "hands", CHIPS + DEAL + NEW_GAME, None, [], CHIPS, True),
    ("with the out-of-money box open", "broke", BROKE + BROKE_END, None,
     ["Lo siento, ya no tienes dinero"], BROKE_CLOSE + BROKE_AFTER, True),
    ("with the winner window open", "winning", WINNING + WINNING_END, None,
     ["Venciste a Dealer ¡Gracias por jugar!"],
     [("\"Aceptar\"", "frmWinner/Command1", {"no side": "frmWinner", "money": "5000"}, None,
       [])], False),
]

# What must be the same after the reload.
SAME = ("money", "bet", "places", "enabled", "focus", "window")


def shown(state):
    seen = {key: state[key] for key in SAME}
    seen["windows"] = sorted(w["name"] or w["class"] for w in state["windows"])
    seen["message"] = state["message"]
    return seen


def screenshot(game):
    """The page, with the pointer last on the felt, where nothing lights up:
    a button under it would. (Over a side window, a touch of the felt would
    take the keyboard to the table.)"""
    state = game.state()
    if not state["windows"]:
        x, y, width, height = state["rects"]["table"]
        game.page.click(x + width * 0.9, y + height * 0.1)
    settled_frame(game.page)
    return png.read(game.page.screenshot())


def differing_pixels(one, other):
    if (one.width, one.height) != (other.width, other.height):
        return one.width * one.height
    return sum(1 for i in range(0, len(one.pixels), 3)
               if one.pixels[i:i + 3] != other.pixels[i:i + 3])


def reload_at(game, checks, server, moment, work, times):
    name, table, before, secret, told, after, steady = moment
    page = game.page
    reader = Reader(page)
    game.open(server.url, table)
    if not run_steps(game, reader, checks, before, "mouse", secret, f"{name}: "):
        return
    state = game.state()
    seen = shown(state)
    picture = screenshot(game)
    focus = reader.focus()
    kept = kept_game(page)
    checks.check(kept, f"{name}: the tab keeps no game")
    note(f"{name}: the tab keeps {len(kept or '')} bytes")

    start = time.monotonic()
    game.reload()
    # The table as it was, its side windows open again.
    try:
        game.wait(lambda s: shown(s) == seen, f"{seen} again")
    except Failure as failure:
        checks.fail(f"{name}: after the reload {failure}")
        return
    times.append(time.monotonic() - start)
    note(f"{name}: the table was back {times[-1]:.2f} s after the reload")
    again = screenshot(game)
    differing = differing_pixels(picture, again) if steady else 0
    checks.check(differing == 0, f"{name}: the page after the reload differs from the page before "
                                 f"it in {differing} pixels (see {work})")
    if differing:
        safe = name.replace(" ", "-").replace("\"", "")
        png.write(picture, os.path.join(work, f"{safe}-before.png"))
        png.write(again, os.path.join(work, f"{safe}-after.png"))

    # A reader finds the focus where it was, and is told only what opened
    # again.
    reader = Reader(page)
    ok, now = reader.wait_focus(focus)
    checks.check(ok, f"{name}: after the reload a reader is told the focus is on {now}, "
                     f"not on {focus}")
    reader.expect(told, checks, f"{name}, the reload")
    if secret:
        found = leaks(page, reader, secret)
        checks.check(not found, f"{name}: after the reload the dealer's face-down card "
                                f"\"{secret}\" is given away in {'; '.join(found)}")
    run_steps(game, reader, checks, after, "mouse", None, f"{name}, played on: ")
    report_news(reader)


def after_salir(game, checks, server):
    page = game.page
    game.open(server.url, "hands")
    reader = Reader(page)
    steps = CHIPS + DEAL
    if not run_steps(game, reader, checks, steps, "mouse", HOLE_1, "Salir: "):
        return
    page.key("Control+x")
    page.wait_for("document.body.dataset.state === 'ended'", 20,
                  what="Ctrl+X (\"Salir\"): the page does not say the game has ended")
    checks.check(kept_game(page) is None,
                 f"Salir: the tab still keeps the game: {kept_game(page)}")
    state = game.reload()
    state = game.wait(lambda s: s["window"] == "frmZarn", "the table as the active window")
    checks.check(matches(state, {"money": "300", "bet": "0", "places": [], "enabled": [],
                                 "outcomes": []}),
                 f"Salir: the next visit does not start anew: {summary(state)}")


def change(kept, how):
    store = json.loads(kept)
    how(store)
    return json.dumps(store)


def setting(field, value):
    def how(store):
        store[field] = value
    return how


def setting_in(field, index, value):
    def how(store):
        store[field][index] = value
    return how


def card_twice(store):
    store["deck"][3] = store["deck"][0]


# Each tampered store: what it is, and how it is made from the store kept
# after "Repartir" (a text, or a function of the text).
TAMPERED = [
    ("cut short", lambda kept: kept[:len(kept) // 2]),
    ("money as text", lambda kept: change(kept, setting("money", "294"))),
    ("the cards as text", lambda kept: change(kept, setting("cards", "K, 5"))),
    ("money of 10^12", lambda kept: change(kept, setting("money", 1e12))),
    ("a card twice in the deck", lambda kept: change(kept, card_twice)),
    ("the face-down card turned up", lambda kept: change(kept, setting("dealerCards", 3))),
    ("impossible totals", lambda kept: change(kept, setting("playerTotal", 25))),
    ("a future version", lambda kept: change(kept, setting("format", 2))),
    ("not JSON at all", lambda kept: "¡hola!"),
]


def tampered(game, checks, server):
    page = game.page
    game.open(server.url, "hands")
    reader = Reader(page)
    steps = CHIPS + DEAL
    if not run_steps(game, reader, checks, steps, "mouse", HOLE_1, "tampered: "):
        return
    kept = kept_game(page)
    note(f"kept after \"Repartir\": {kept}")
    fresh = {"money": "300", "bet": "0", "places": [], "enabled": []}
    for name, make in TAMPERED + [("unchanged", lambda text: text)]:
        address = server.url + "?table=hands"
        keep_game(page, address, server.url + "icon-32.png", make(kept))
        since = page.mark()
        page.navigate(address)
        state = game.wait_started(window=None)
        # Where the driver reads no console (WebKitGTK), only the new game
        # is checked.
        console = page.can("console")
        said = console and poll(lambda: [text for _, text in page.console_messages(since)
                                         if "refused" in text], 10)
        if name == "unchanged":
            checks.check(matches(state, {"money": "294", "bet": "6", "places": [2, 6, 7]}),
                         f"the kept game unchanged is not taken up: {summary(state)}")
            checks.check(not said, f"the kept game unchanged is refused: {said}")
            found = leaks(page, Reader(page), HOLE_1)
            checks.check(not found, f"taken up, the dealer's face-down card \"{HOLE_1}\" is "
                                    f"given away in {'; '.join(found)}")
            continue
        checks.check(matches(state, fresh), f"{name}: the game does not start anew at 300 but "
                                            f"shows {summary(state)}")
        if console:
            checks.check(said, f"{name}: refused without a word on the console")
            note(f"{name}: {said[0] if said else 'nothing said'}")
        # A new game is kept in its place.
        checks.check(json.loads(kept_game(page) or "{}").get("money") == 300,
                     f"{name}: the new game is not kept in place of the refused one: "
                     f"{kept_game(page)}")


def main():
    options = arguments(__doc__, engines=ENGINES)
    checks = Checks(f"The game kept in its tab, in {options.engine}")
    work = os.path.abspath(options.work)
    os.makedirs(work, exist_ok=True)
    times = []
    with Session(work, options.engine) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        page.set_viewport(1280, 800, 1)
        game = Game(page)
        for moment in MOMENTS:
            try:
                reload_at(game, checks, server, moment, work, times)
            except Failure as failure:
                checks.fail(f"{moment[0]}: {failure}")
        for part in (after_salir, tampered):
            try:
                part(game, checks, server)
            except Failure as failure:
                checks.fail(str(failure))
    if times:
        note(f"reloads took {min(times):.2f} to {max(times):.2f} s until the table was back "
             f"(median {sorted(times)[len(times) // 2]:.2f} s)")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
