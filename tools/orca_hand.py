#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays one hand of Black Jack by keys while Orca runs, then checks from
Orca's own record of what it said that the player heard the cards and the
outcome sentence.

Run by tools/orca_hand.sh, in two steps:
  orca_hand.py play FACTS      inside the private desktop session, with the
                               game's process id in BLACKJACK_PID: plays the
                               hand and writes the cards and the sentence left
                               on the table to FACTS;
  orca_hand.py check FACTS LOG once Orca has stopped and written its whole
                               debug log: prints what Orca said during the
                               hand and checks every card and the sentence.
Exits 0 when all was spoken, 1 when something was not, 2 when the game or
Orca could not be reached or the hand could not be played.
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "atspi"))
from desktop_client import find_game, key, wait_for  # noqa: E402
from play_by_keys import Events, Table, player_total, press, showing, tab_to  # noqa: E402

OWNERS = ("Carta del dealer: ", "Tu carta: ")
OUTCOMES = ("Perdiste, tienes ", "Ganaste, tienes ", "Empate, tienes ", "Nadie ganó, tienes ",
            "Ganaste! Black Jack!")
# However slow the machine, a step of the game or a sentence of Orca's that
# takes this long is not coming.
WAIT = 20.0
HEAR = 15.0


def player_cards(table):
    return {n.get_name() for n in table.cards()
            if showing(n) and n.get_name().startswith(OWNERS[1])}


def spoken(log):
    """What Orca said, from its debug log, line by line."""
    with open(log, encoding="utf-8", errors="replace") as record:
        text = record.read()
    return [match.group(1) for match in re.finditer(r"SPEECH OUTPUT: '(.*)'\{", text)]


def play(facts):
    """Plays the hand by keys and writes down what lay on the table after it.
    Each key waits for what it does (the focus moving on, the bet, the card)
    before the next, however slowly the game, Orca and the machine answer."""
    app = find_game(int(os.environ["BLACKJACK_PID"]))
    if app is None:
        print("the game did not appear on the accessibility bus (it turns its accessibility on "
              "when a screen reader asks for it)", file=sys.stderr)
        return 2
    # Orca greets the table ("Black Jack frame", the focused field) first.
    log = os.environ["ORCA_LOG"]
    if not wait_for(lambda: any("Tu dinero" in line for line in spoken(log)), 20):
        print("Orca did not greet the table", file=sys.stderr)
        return 2
    events = Events()
    table = Table(app)

    def could_not(what):
        print(f"could not play the hand: {what} (the focus is on '{events.focused()}')",
              file=sys.stderr)
        return 2

    def heard(text, since):
        """Waits, as a listening player does, until Orca has said `text`;
        whether it ever did is judged by the check."""
        wait_for(lambda: any(text in line for line in spoken(log)[since:]), HEAR)

    # From "Tu dinero": Tab to the first chip, Space bets 1; Tab to
    # "Repartir", Enter deals; Enter on "Pedir" draws; then, unless the draw
    # ended the hand, Tab to "Parar" and Space stands. Each key waits for what
    # the one before did, on the table and in Orca's speech.
    said = len(spoken(log))
    if tab_to(events, "Ficha de 1")[-1:] != ["Ficha de 1"]:
        return could_not("Tab did not reach the first chip")
    heard("Ficha de 1", said)
    said = len(spoken(log))
    key("space")
    if not wait_for(lambda: table.amount("Apuesta") == "1", WAIT):
        return could_not("Space on the first chip did not bet 1")
    heard("Apuesta: 1", said)
    said = len(spoken(log))
    if tab_to(events, "Repartir")[-1:] != ["Repartir"]:
        return could_not("Tab did not reach 'Repartir'")
    heard("Repartir", said)
    said = len(spoken(log))
    if not press(events, "Return", "Pedir", WAIT):
        return could_not("Enter on 'Repartir' did not deal")
    if not wait_for(lambda: player_total(table)[1] == 2, WAIT):
        return could_not("the deal did not turn up two cards for the player")
    heard("Tus cartas", said)
    said = len(spoken(log))
    before = player_cards(table)
    key("Return")
    if not wait_for(lambda: player_cards(table) - before, WAIT):
        return could_not("Enter on 'Pedir' turned up no card")
    heard(next(iter(player_cards(table) - before))[len("Tu carta: "):], said)
    total, held = player_total(table)
    if total <= 21 and held < 5:
        said = len(spoken(log))
        if not press(events, "Tab", "Parar", WAIT):
            return could_not("Tab from 'Pedir' did not reach 'Parar'")
        heard("Parar", said)
        key("space")
    if not wait_for(lambda: events.focused() == "Continuar"
                    and table.message().startswith(OUTCOMES), WAIT):
        return could_not("the hand did not end")
    message = table.message()
    heard(message, 0)

    cards = sorted(n.get_name() for n in table.cards()
                   if showing(n) and n.get_name().startswith(OWNERS))
    with open(facts, "w", encoding="utf-8") as out:
        json.dump({"cards": cards, "message": message}, out, ensure_ascii=False)
    return 0


def check(facts, log):
    """Compares what lay on the table with what Orca said."""
    with open(facts, encoding="utf-8") as record:
        table = json.load(record)
    lines = spoken(log)
    # The hand starts where the player first pressed Tab: the greeting before
    # it names nothing of the hand.
    first = next((i for i, line in enumerate(lines) if "Ficha de" in line or "Apuesta" in line), 0)
    lines = lines[first:]
    print("Orca said, during the hand:")
    for line in lines:
        print("   ", line)
    missing = [card.split(": ", 1)[1] for card in table["cards"]
               if not any(card.split(": ", 1)[1] in line for line in lines)]
    if not table["cards"]:
        missing.append("(no card face up on the table)")
    if not table["message"]:
        missing.append("(no outcome sentence on the table)")
    elif not any(table["message"] in line for line in lines):
        missing.append(table["message"])
    if missing:
        print("Not spoken:", "; ".join(missing), file=sys.stderr)
        return 1
    print(f"Orca spoke all {len(table['cards'])} cards that turned up and the outcome: "
          f"{table['message']}")
    return 0


if __name__ == "__main__":
    import signal

    signal.alarm(int(os.environ.get("BLACKJACK_CLIENT_TIMEOUT", "90")))
    if sys.argv[1:2] == ["play"]:
        sys.exit(play(sys.argv[2]))
    sys.exit(check(sys.argv[2], sys.argv[3]))
