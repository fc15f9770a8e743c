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
With BLACKJACK_ORCA_HANDS=N (tools/orca_hand.sh --hands N) it plays N hands
instead, each a bet of 1 and "Pedir" pressed until the hand ends by itself
(past 21 or on the fifth card), at varying speed, then "Juego Nuevo" (F2);
the check counts, hand by hand, the cards spoken, whether the card that
ended the hand was told with the outcome, and news spoken twice.
Exits 0 when all was spoken, 1 when something was not, 2 when the game or
Orca could not be reached or the hand could not be played.
"""

import json
import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "atspi"))
from desktop_client import Atspi, find_game, key, pump, wait_for, walk  # noqa: E402
from play_by_keys import (Events, Table, hand_total, player_total, press, showing,  # noqa: E402
                          tab_to)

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


def spoken(log, with_times=False):
    """What Orca said, from its debug log, line by line (with the time of
    day of each line, when asked)."""
    with open(log, encoding="utf-8", errors="replace") as record:
        text = record.read()
    found = re.finditer(r"(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\{", text)
    if with_times:
        return [(match.group(1), match.group(2)) for match in found]
    return [match.group(2) for match in found]


def time_of_day():
    """Now, as Orca's log writes it."""
    now = time.time()
    return time.strftime("%H:%M:%S", time.localtime(now)) + f"{now % 1:.6f}"[1:]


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
    hands = int(os.environ.get("BLACKJACK_ORCA_HANDS", "0"))
    if hands:
        return play_many(app, hands, facts)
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
    if "hands" in table:
        return check_many(table, log)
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


def face_up(frame):
    """The cards face up, each with its left edge, and the sentence on the table."""
    cards = [(n.get_extents(Atspi.CoordType.SCREEN).x, n.get_name()) for n in walk(frame)
             if n.get_role() == Atspi.Role.IMAGE and n.get_name().startswith(OWNERS)
             and n.get_state_set().contains(Atspi.StateType.SHOWING)]
    message = next((n.get_name() for n in walk(frame)
                    if n.get_role() == Atspi.Role.LABEL and n.get_name().startswith(OUTCOMES)), "")
    return sorted(cards), message


def enabled(frame, name):
    button = next((n for n in walk(frame) if n.get_name() == name
                   and n.get_role() == Atspi.Role.PUSH_BUTTON), None)
    return button is not None and button.get_state_set().contains(Atspi.StateType.ENABLED)


def focused(frame):
    return next((n.get_name() for n in walk(frame)
                 if n.get_state_set().contains(Atspi.StateType.FOCUSED)), None)


def amount(frame, name):
    field = next((n for n in walk(frame) if n.get_name() == name
                  and n.get_role() == Atspi.Role.TEXT), None)
    return Atspi.Text.get_text(field, 0, -1) if field is not None else None


def cards_in_hand(frame):
    return [name for _, name in face_up(frame)[0] if name.startswith("Tu carta: ")]


def play_many(app, hands, facts):
    """Plays `hands` hands of a bet of 1, pressing "Pedir" until the hand ends
    by itself, with pauses of a quick to an unhurried player before each
    press; then "Juego Nuevo". Each key waits for the last one's effect, so
    that a busy desktop that delivers keys late does not make them pile up.
    Writes down, hand by hand, when it started and what lay on the table."""
    # Asked afresh each time: on a busy desktop the events that keep a cached
    # view up to date come late, and a stale view would press the wrong keys.
    app.set_cache_mask(Atspi.Cache.NONE)
    frame = app.get_child_at_index(0)
    rng = random.Random(int(os.environ.get("BLACKJACK_ORCA_SEED", "1")))
    record = {"hands": []}
    slow = 15.0

    def tab_to(name):
        for _ in range(12):
            now = focused(frame)
            if now == name:
                return True
            key("Tab")
            wait_for(lambda: focused(frame) != now, slow)
        return focused(frame) == name

    def fail(number, what):
        print(f"hand {number}: {what}", file=sys.stderr)
        return 2

    for number in range(1, hands + 1):
        started = time_of_day()
        if not tab_to("Ficha de 1"):
            return fail(number, "the first chip is not reached")
        key("space")
        if not wait_for(lambda: amount(frame, "Apuesta") == "1", slow) or not tab_to("Repartir"):
            return fail(number, "no bet, or 'Repartir' not reached")
        key("Return")
        if not wait_for(lambda: focused(frame) == "Pedir" and len(cards_in_hand(frame)) == 2
                        and amount(frame, "Apuesta") == "1", slow):
            return fail(number, "no deal")
        hits = 0
        while True:
            held = cards_in_hand(frame)
            # The game stands by itself on passing 21 or on the fifth card;
            # Enter then would press "Continuar".
            if hand_total(held) > 21 or len(held) == 5:
                break
            # From a quick double press to an unhurried one.
            pump(rng.choice([0.05, 0.1, 0.2, 0.4, 0.8]))
            key("Return")
            hits += 1
            if not wait_for(lambda: len(cards_in_hand(frame)) > len(held), slow):
                return fail(number, "'Pedir' turned up no card")
        if not wait_for(lambda: focused(frame) == "Continuar" and face_up(frame)[1], slow):
            return fail(number, "did not end by itself")
        cards, message = face_up(frame)
        record["hands"].append({"started": started, "cards": [name for _, name in cards],
                                "message": message, "hits": hits})
        # Time for Orca to speak, as a player listens, then "Continuar".
        pump(rng.choice([0.3, 0.8, 1.5]))
        key("Return")
        if not wait_for(lambda: focused(frame) == "Ficha de 1", slow):
            return fail(number, "'Continuar' did not lead to the first chip")
    pump(1.5)
    record["new_game"] = time_of_day()
    Atspi.generate_keyboard_event(0xFFBF, None, Atspi.KeySynthType.SYM)  # F2
    pump(3.0)
    record["ended"] = time_of_day()
    with open(facts, "w", encoding="utf-8") as out:
        json.dump(record, out, ensure_ascii=False, indent=1)
    return 0


NEWS = ("Apuesta: ", "Carta del dealer: ", "Cartas del dealer: ", "Tu carta: ", "Tus cartas: ",
        "Juego Nuevo. ")


def check_many(record, log):
    """Counts, hand by hand, what Orca said of the hands played by play_many.
    A busy desktop makes Orca speak late, even after the next hand has
    started; it speaks in order, though, so a hand's words are those from its
    start to its outcome."""
    lines = spoken(log, with_times=True)
    hands = record["hands"]
    totals = {"hands": len(hands), "past 21": 0, "fifth card": 0, "cards on the table": 0,
              "cards spoken": 0, "outcomes spoken": 0, "ending card told with the outcome": 0,
              "news spoken twice": 0}
    samples = {"past 21": [], "fifth card": []}
    problems = []
    cursor = 0
    for number, hand in enumerate(hands, start=1):
        first = next((i for i in range(cursor, len(lines)) if lines[i][0] >= hand["started"]),
                     len(lines))
        outcome = next((i for i in range(first, len(lines))
                        if hand["message"] and hand["message"] in lines[i][1]), None)
        if outcome is None:
            following = hands[number]["started"] if number < len(hands) else record["new_game"]
            last = next((i for i in range(first, len(lines)) if lines[i][0] >= following),
                        len(lines))
            problems.append(f"hand {number}: the outcome '{hand['message']}' never spoken")
        else:
            last = outcome + 1
            cursor = last
            totals["outcomes spoken"] += 1
        said = [text for _, text in lines[first:last]]
        player = [card.split(": ", 1)[1] for card in hand["cards"] if card.startswith("Tu carta: ")]
        total = hand_total(player)
        kind = "past 21" if total > 21 else "fifth card"
        if len(player) < 5 and total <= 21:
            problems.append(f"hand {number}: ended with {total} on {len(player)} cards")
        totals[kind] += 1
        for card in hand["cards"]:
            totals["cards on the table"] += 1
            if any(card.split(": ", 1)[1] in text for text in said):
                totals["cards spoken"] += 1
            else:
                problems.append(f"hand {number}: {card} never spoken")
        if outcome is not None:
            told = lines[outcome][1]
            if player and f"Tu carta: {player[-1]}" in told and "Tu dinero: " in told:
                totals["ending card told with the outcome"] += 1
                samples[kind].append(told)
            else:
                problems.append(f"hand {number}: the card that ended it, {player[-1:]}, "
                                f"is not in '{told}'")
        news = [text for text in said if text.startswith(NEWS)]
        twice = len(news) - len(set(news))
        if twice:
            totals["news spoken twice"] += twice
            problems.append(f"hand {number}: news spoken twice: {news}")
    after = [text for when, text in lines[cursor:] if when >= record["new_game"]]
    new_game = [text for text in after if text.startswith("Juego Nuevo")]
    print("Counts over the hands:")
    for name, value in totals.items():
        print(f"    {name}: {value}")
    for kind, texts in samples.items():
        print(f"What Orca said when a hand ended {'past 21' if kind == 'past 21' else 'on the fifth card'}:")
        for text in texts[:3]:
            print("   ", text)
    print("What Orca said after F2:")
    for text in after:
        print("   ", text)
    if len(new_game) != 1 or "Tu dinero: 300" not in new_game[0]:
        problems.append(f"after F2 Orca did not tell the money of the new game once: {new_game}")
    for problem in problems:
        print("PROBLEM:", problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    import signal

    signal.alarm(int(os.environ.get("BLACKJACK_CLIENT_TIMEOUT", "90")))
    if sys.argv[1:2] == ["play"]:
        sys.exit(play(sys.argv[2]))
    sys.exit(check(sys.argv[2], sys.argv[3]))
