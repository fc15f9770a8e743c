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
Orca could not be reached.
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "atspi"))
from desktop_client import Atspi, find_game, key, pump, wait_for, walk  # noqa: E402

OWNERS = ("Carta del dealer: ", "Tu carta: ")
OUTCOMES = ("Perdiste, tienes ", "Ganaste, tienes ", "Empate, tienes ", "Nadie ganó, tienes ",
            "Ganaste! Black Jack!")


def spoken(log):
    """What Orca said, from its debug log, line by line."""
    with open(log, encoding="utf-8", errors="replace") as record:
        text = record.read()
    return [match.group(1) for match in re.finditer(r"SPEECH OUTPUT: '(.*)'\{", text)]


def play(facts):
    """Plays the hand by keys and writes down what lay on the table after it."""
    app = find_game(int(os.environ["BLACKJACK_PID"]))
    if app is None:
        print("the game did not appear on the accessibility bus", file=sys.stderr)
        return 2
    # Orca greets the table ("Black Jack frame", the focused field) first.
    log = os.environ["ORCA_LOG"]
    if not wait_for(lambda: any("Tu dinero" in line for line in spoken(log)), 20):
        print("Orca did not greet the table", file=sys.stderr)
        return 2

    # From "Tu dinero": Tab, Tab to the first chip, Space bets 1; Tab five
    # times to "Repartir", Enter deals; Enter on "Pedir" draws; then, unless
    # the draw ended the hand, Tab to "Parar" and Space stands.
    for name in ["Tab", "Tab", "space"] + ["Tab"] * 5:
        key(name, 0.4)
    key("Return", 1.5)
    key("Return", 1.5)
    frame = app.get_child_at_index(0)
    stand = next((n for n in walk(frame) if n.get_name() == "Parar"), None)
    if stand is not None and stand.get_state_set().contains(Atspi.StateType.ENABLED):
        key("Tab", 0.4)
        key("space", 0.4)
    pump(3.0)

    cards = [n.get_name() for n in walk(frame)
             if n.get_role() == Atspi.Role.IMAGE and n.get_name().startswith(OWNERS)]
    message = next((n.get_name() for n in walk(frame)
                    if n.get_role() == Atspi.Role.LABEL and n.get_name().startswith(OUTCOMES)), "")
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
