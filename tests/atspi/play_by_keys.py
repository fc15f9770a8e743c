#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays whole hands of Black Jack by real key events and checks, through the
desktop's accessibility bus, what a screen reader finds and hears.

Run inside tests/atspi/desktop_session.sh, which starts the game; the process
id of the game is in BLACKJACK_PID. Exits 0 when every check passed, 1 when one
failed (each failure is printed), 2 when the game could not be reached.

The checks, hand by hand:
- the chips are reached with Tab and bet with Space and with Enter; Enter
  presses the focused button; the focus lands on the next useful element
  after each step ("Pedir" after the deal, "Continuar" when the hand ends, the
  first chip after "Continuar");
- the amount fields answer every text question at once (every offset, every
  boundary, before, at and after), the game does not spin afterwards, and
  their attribute runs cover the whole amount;
- every named card says whose it is, and lies in its owner's row;
- a card that turns up sends its name and its showing and visible states;
- the news of each turn (the cards, then the outcome sentence) reaches the
  player in a notification, without the focus moving for it, and no news is
  told twice; in the last hand "Pedir" is pressed until the hand ends by
  itself, and the card that ended it is told with the outcome, as one piece;
- the dealer's face-down card is never told anywhere before the stand;
- the tree holds no painted lines, hidden fields, spare or empty places, the
  card back is an image, disabled chips offer no action, and a reader's cached
  view matches the table after every hand;
- the game prints nothing (no accessibility warning) while it is played.
"""

import os
import sys
import time

from desktop_client import (Atspi, GLib, check, event_source, find_game, key, pump, verdict,
                            wait_for, walk)

ROLE = Atspi.Role
STATE = Atspi.StateType
# Every text question a reader can ask, as (name, call).
BOUNDARIES = [getattr(Atspi.TextBoundaryType, name) for name in
              ("CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END",
               "LINE_START", "LINE_END")]
DEALER = "Carta del dealer: "
PLAYER = "Tu carta: "
HANDS = 3

def states(node):
    return node.get_state_set()


def showing(node):
    s = states(node)
    return s.contains(STATE.SHOWING) and s.contains(STATE.VISIBLE)


class Events:
    """Every event the game sends, as a screen reader receives it."""

    def __init__(self):
        self.log = []
        self.listener = Atspi.EventListener.new(self._on_event)
        for kind in ("object:state-changed", "object:property-change", "object:text-changed",
                     "object:children-changed", "object:text-caret-moved", "window"):
            self.listener.register(kind)

    def _on_event(self, event):
        source = event.source
        name, role = event_source(event)
        data = event.any_data if isinstance(event.any_data, str) else ""
        if (role == ROLE.NOTIFICATION and event.type == "object:state-changed:showing"
                and event.detail1 == 1):
            # What a reader says of a notification: the labels in it, as they
            # stand when it is shown.
            data = " ".join(label.get_name() for label in walk(source)
                            if label.get_role() == ROLE.LABEL)
        self.log.append({"type": event.type, "source": source, "name": name, "role": role,
                         "detail1": event.detail1, "data": data})

    def mark(self):
        pump()
        return len(self.log)

    def since(self, mark):
        pump()
        return self.log[mark:]

    def focused(self, since=0):
        """The name of the element that last took the focus (after `since`)."""
        for event in reversed(self.log[since:]):
            if event["type"] == "object:state-changed:focused" and event["detail1"] == 1:
                return event["name"]
        return None

    def news(self, mark):
        """What the notifications shown since `mark` said."""
        return [e["data"] for e in self.since(mark)
                if e["type"] == "object:state-changed:showing" and e["detail1"] == 1
                and e["role"] == ROLE.NOTIFICATION]


class Table:
    def __init__(self, app):
        self.app = app
        self.frame = next(app.get_child_at_index(i) for i in range(app.get_child_count())
                          if app.get_child_at_index(i).get_role() == ROLE.FRAME)

    def find(self, name, role=None):
        for node in walk(self.frame):
            if node.get_name() == name and (role is None or node.get_role() == role):
                return node
        return None

    def field(self, name):
        return self.find(name, ROLE.TEXT)

    def amount(self, name):
        field = self.field(name)
        field.clear_cache()
        return Atspi.Text.get_text(field, 0, -1)

    def message(self):
        """The sentence on the table (the labels of the news are not on it)."""
        labels = [n for n in walk(self.frame) if n.get_role() == ROLE.LABEL
                  and n.get_parent().get_role() != ROLE.NOTIFICATION]
        return next((n.get_name() for n in labels
                     if n.get_name() not in ("Apuestas", "Tu dinero")), "")

    def cards(self):
        """Every card image under the table, with its position."""
        return [node for node in walk(self.frame) if node.get_role() == ROLE.IMAGE]

    def face_up(self):
        """The names of the cards lying face up (not the card back)."""
        return {node.get_name() for node in self.cards()
                if showing(node) and node.get_name().startswith((DEALER, PLAYER))}


def press(events, key_name, then_focused, timeout=5.0):
    """Presses a key and waits until the focus is on `then_focused`."""
    key(key_name)
    return wait_for(lambda: events.focused() == then_focused, timeout)


def tab_to(events, name, limit=14):
    """Tabs until `name` has the focus; returns the names passed on the way."""
    passed = []
    for _ in range(limit):
        mark = events.mark()
        key("Tab")
        # The focus, however late it comes, before the next key moves it on.
        passed.append(wait_for(lambda: events.focused(mark)))
        if passed[-1] == name:
            return passed
    return passed


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def check_text_questions(table, pid):
    """Every question on the amount fields, each answered within a second."""
    Atspi.set_timeout(1000, 5000)
    for name in ("Tu dinero", "Apuesta"):
        field = table.field(name)
        text = Atspi.Text.get_text(field, 0, -1)
        length = Atspi.Text.get_character_count(field)
        check(length == len(text) and text, f"{name}: text '{text}' of {length} characters")
        calls = []
        for offset in range(-1, length + 2):
            for boundary in BOUNDARIES:
                for ask in (Atspi.Text.get_text_at_offset, Atspi.Text.get_text_before_offset,
                            Atspi.Text.get_text_after_offset):
                    calls.append((f"{ask.__name__}({offset}, {boundary.value_nick})",
                                  lambda a=ask, o=offset, b=boundary: a(field, o, b)))
        for what, call in calls:
            started = time.monotonic()
            try:
                call()
            except GLib.Error as error:
                check(False, f"{name}: {what} failed: {error.message}")
                return
            check(time.monotonic() - started < 1.0, f"{name}: {what} took over a second")
        # The word at the end of the amount, as a reader's next-word key asks.
        word = Atspi.Text.get_text_at_offset(field, length, Atspi.TextBoundaryType.WORD_START)
        check(word.content in (text, ""), f"{name}: word at the end is '{word.content}'")
        for offset in range(length):
            run = Atspi.Text.get_attribute_run(field, offset, False)
            check((run.start_offset, run.end_offset) == (0, length),
                  f"{name}: attribute run at {offset} is "
                  f"{run.start_offset}..{run.end_offset}, not 0..{length}")
    Atspi.set_timeout(-1, -1)
    before = cpu_ticks(pid)
    time.sleep(1.0)
    spent = (cpu_ticks(pid) - before) / os.sysconf("SC_CLK_TCK")
    check(spent < 0.3, f"the game used {spent:.2f} s of CPU in the second after the questions")


def all_texts(table):
    """Everything a reader could read anywhere in the window, but for the
    news: notifications keep earlier hands' news for a while (the same card
    may lie in two hands), and this hand's news is checked event by event."""
    texts = []
    for node in walk(table.frame):
        if node.get_role() == ROLE.LABEL and node.get_parent().get_role() == ROLE.NOTIFICATION:
            continue
        texts += [node.get_name() or "", node.get_description() or ""]
        try:
            text = node.get_text_iface()
        except GLib.Error:
            text = None
        if text:
            texts.append(Atspi.Text.get_text(node, 0, -1))
            attributes = Atspi.Text.get_text_attributes(node, 0)
            attributes = attributes[0] if isinstance(attributes, tuple) else attributes
            texts += [f"{k}:{v}" for k, v in (attributes or {}).items()]
        texts += [f"{k}:{v}" for k, v in (node.get_attributes() or {}).items()]
    return texts


def check_tree(table, when):
    """What a reader should and should not find in the window."""
    nodes = list(walk(table.frame))
    frames = [n for n in nodes if n is not table.frame and n.get_role() == ROLE.FRAME]
    check(not frames, f"{when}: painted lines exposed as {len(frames)} frame(s)")
    texts = sorted(n.get_name() for n in nodes if n.get_role() == ROLE.TEXT)
    check(texts == ["Apuesta", "Tu dinero"], f"{when}: text fields in the tree: {texts}")
    unnamed = [n for n in nodes if n.get_role() == ROLE.IMAGE and showing(n) and not n.get_name()]
    check(not unnamed, f"{when}: {len(unnamed)} unnamed image(s) shown")
    back = table.find("Carta tapada del dealer")
    check(back is not None and back.get_role() == ROLE.IMAGE,
          f"{when}: the card back is not an image")
    fillers = [n for n in nodes if n.get_role() in (ROLE.FILLER, ROLE.PANEL)
               and n.get_child_count() == 0]
    check(not fillers, f"{when}: {len(fillers)} empty filler(s) (decoration) exposed")
    # The spare place would be an eleventh card place besides the card back.
    check(len(table.cards()) == 11, f"{when}: {len(table.cards())} images, not 10 places and the back")
    for value in (1, 5, 10, 15, 20):
        chip = table.find(f"Ficha de {value}", ROLE.PUSH_BUTTON)
        if not check(chip is not None, f"{when}: no chip 'Ficha de {value}'"):
            continue
        enabled = states(chip).contains(STATE.ENABLED)
        actions = chip.get_action_iface()
        count = Atspi.Action.get_n_actions(chip) if actions else 0
        names = [Atspi.Action.get_action_name(chip, i) for i in range(count)]
        # An enabled chip is pressed (and takes the focus, as Tab gives it);
        # a disabled one offers nothing.
        check(("Press" in names) if enabled else count == 0,
              f"{when}: chip {value} ({'enabled' if enabled else 'disabled'}) offers {names}")


def check_owners(table, when):
    """Every named card says whose it is and lies in its owner's row."""
    rows = {DEALER: [], PLAYER: []}
    for node in table.cards():
        name = node.get_name()
        if not name or not showing(node) or name.startswith("Carta tapada"):
            continue
        owner = next((o for o in rows if name.startswith(o)), None)
        if check(owner, f"{when}: card '{name}' does not say whose it is"):
            rows[owner].append(node.get_extents(Atspi.CoordType.SCREEN).y)
    if rows[DEALER] and rows[PLAYER]:
        check(max(rows[DEALER]) < min(rows[PLAYER]), f"{when}: dealer's cards not above the player's")


def check_cache(table, when):
    """A reader's cached view of the cards matches the game's own."""
    cached = {}
    for i, node in enumerate(table.cards()):
        cached[i] = (node.get_name(), showing(node))
    fresh = {}
    for i, node in enumerate(table.cards()):
        node.clear_cache()
        fresh[i] = (node.get_name(), showing(node))
    check(cached == fresh, f"{when}: cached view {sorted(cached.values())} "
                           f"differs from the table {sorted(fresh.values())}")


def hole_card_kept(events, mark_deal, hole, texts_during_turn):
    """The dealer's face-down card, known after the stand, was told nowhere
    before the card back went away."""
    card = hole[len(DEALER):]
    for event in events.log[mark_deal:]:
        if (event["type"] == "object:state-changed:showing" and event["detail1"] == 0
                and event["name"].startswith("Carta tapada")):
            break
        check(card not in event["name"] and card not in event["data"],
              f"hole card '{card}' seen in {event['type']} before the stand")
    for text in texts_during_turn:
        check(card not in text, f"hole card '{card}' readable before the stand: '{text}'")


def hand_total(cards):
    """A hand's total by the table's rules, from its card names ("As de
    picas", or with their owner, "Tu carta: As de picas") in the order they
    were dealt: an Ace counts 11 only as the first card, 10 and the court
    cards count 10."""
    total = 0
    for position, card in enumerate(cards):
        rank = card.split(": ", 1)[-1].split(" de ")[0]
        if rank == "As":
            total += 11 if position == 0 else 1
        elif rank in ("Jota", "Reina", "Rey"):
            total += 10
        else:
            total += int(rank)
    return total


def player_total(table):
    """The player's total and the number of cards the player holds."""
    cards = sorted((n.get_extents(Atspi.CoordType.SCREEN).x, n.get_name()[len(PLAYER):])
                   for n in table.cards() if showing(n) and n.get_name().startswith(PLAYER))
    return hand_total([card for _, card in cards]), len(cards)


def draw_card(table, events, when):
    """Enter on "Pedir": the card drawn is told and tells its turning up.
    Returns its name ("Tu carta: ..."), or None."""
    players_before = {n for n in table.face_up() if n.startswith(PLAYER)}
    mark_hit = events.mark()
    key("Return")
    drawn = wait_for(lambda: {n for n in table.face_up() if n.startswith(PLAYER)} - players_before)
    if not check(drawn, f"{when}: 'Pedir' turned up no card"):
        return None
    drawn = drawn.pop()
    card = drawn[len(PLAYER):]
    check(wait_for(lambda: any(card in n for n in events.news(mark_hit))),
          f"{when}: the card drawn, '{card}', was not told: {events.news(mark_hit)}")
    turned = {e["type"] for e in events.since(mark_hit)
              if e["name"] == drawn and e["role"] == ROLE.IMAGE and e["detail1"] in (0, 1)}
    for kind in ("object:property-change:accessible-name", "object:state-changed:showing",
                 "object:state-changed:visible"):
        check(kind in turned, f"{when}: the drawn card '{drawn}' sent no {kind}")
    return drawn


def play_hand(number, table, events, pid):
    when = f"hand {number}"
    money = float(table.amount("Tu dinero").replace(",", "."))
    # Betting: Tab to the first chip; Space bets 1, Enter on the next chip 5.
    passed = []
    if events.focused() != "Ficha de 1":
        passed = tab_to(events, "Ficha de 1")
    if number == 1:
        check(passed == ["Apuesta", "Ficha de 1"],
              f"{when}: Tab from 'Tu dinero' went through {passed}, not Apuesta, Ficha de 1")
    check(events.focused() == "Ficha de 1", f"{when}: Tab did not reach the first chip ({passed})")
    key("space")
    check(wait_for(lambda: table.amount("Apuesta") == "1"), f"{when}: Space on the chip did not bet 1")
    check(press(events, "Tab", "Ficha de 5"), f"{when}: Tab from the first chip did not reach the second")
    key("Return")
    check(wait_for(lambda: table.amount("Apuesta") == "6"), f"{when}: Enter on the chip did not bet 5 more")
    check(float(table.amount("Tu dinero").replace(",", ".")) == money - 6, f"{when}: money not down by 6")
    passed = tab_to(events, "Repartir")
    check(events.focused() == "Repartir", f"{when}: Tab did not reach 'Repartir' ({passed})")
    check_tree(table, f"{when}, betting")

    # The deal: Enter on "Repartir"; the focus goes on to "Pedir".
    mark_deal = events.mark()
    check(press(events, "Return", "Pedir"), f"{when}: after Enter on 'Repartir' the focus is on "
                                            f"'{events.focused()}', not 'Pedir'")
    news = wait_for(lambda: events.news(mark_deal))
    check(news and "Tus cartas: " in news[-1] and "Carta" in news[-1],
          f"{when}: the deal was not told: {news}")
    wait_for(lambda: len(table.face_up()) == 3)
    check(len(table.face_up()) == 3, f"{when}: face up after the deal: {table.face_up()}")
    back = table.find("Carta tapada del dealer")
    check(back is not None and showing(back), f"{when}: the card back is not shown")
    check_owners(table, f"{when}, after the deal")
    check_tree(table, f"{when}, after the deal")

    texts_during_turn = all_texts(table)

    # One more card with Enter on "Pedir": the new card tells its turning up.
    # In the last hand Enter is pressed until the hand ends by itself.
    mark_hit = events.mark()
    while True:
        drawn = draw_card(table, events, when)
        check_owners(table, f"{when}, after 'Pedir'")
        total, held = player_total(table)
        if number < HANDS or not drawn or total > 21 or held == 5:
            break
    ended_by_itself = total > 21 or held == 5

    # The stand: Space on "Parar", unless the hand ended by itself, on which
    # the game stands for the player.
    if not ended_by_itself:
        check(press(events, "Tab", "Parar"), f"{when}: Tab from 'Pedir' did not reach 'Parar'")
        key("space")
    check(wait_for(lambda: events.focused() == "Continuar"),
          f"{when}: the focus is on '{events.focused()}', not 'Continuar', when the hand ends")
    # The hand is told once both settlement passes have run; the sentence the
    # table keeps must be in that news.
    outcomes = ("Perdiste, tienes ", "Ganaste, tienes ", "Empate, tienes ", "Nadie ganó, tienes ",
                "Ganaste! Black Jack!")
    told = wait_for(lambda: [n for n in events.news(mark_hit) if any(o in n for o in outcomes)])
    message = table.message()
    check(message.startswith(outcomes), f"{when}: no outcome sentence on the table ('{message}')")
    check(told and message in told[-1],
          f"{when}: the outcome '{message}' was not told (told: {events.news(mark_hit)})")
    if ended_by_itself and drawn:
        # One piece: the card that ended the hand, the dealer's, the outcome.
        check(told and f"{PLAYER}{drawn[len(PLAYER):]}" in told[-1]
              and told[-1].index(drawn[len(PLAYER):]) < told[-1].index(message),
              f"{when}: the card that ended the hand, '{drawn}', is not told with the outcome: "
              f"{told}")
    news = events.news(mark_hit)
    check(len(news) == len(set(news)), f"{when}: news told twice: {news}")
    check_owners(table, f"{when}, settled")
    dealer_cards = sorted((n.get_extents(Atspi.CoordType.SCREEN).x, n.get_name())
                          for n in table.cards() if showing(n) and n.get_name().startswith(DEALER))
    if check(dealer_cards, f"{when}: no dealer card face up after the stand"):
        hole_card_kept(events, mark_deal, dealer_cards[0][1], texts_during_turn)
    check_cache(table, f"{when}, settled")
    check_tree(table, f"{when}, settled")

    # "Continuar" clears the table and the focus goes back to the first chip.
    check(press(events, "Return", "Ficha de 1"),
          f"{when}: after 'Continuar' the focus is on '{events.focused()}', not the first chip")
    check(wait_for(lambda: not table.face_up()), f"{when}: cards still shown after 'Continuar'")
    check_cache(table, f"{when}, cleared")


def main():
    pid = int(os.environ["BLACKJACK_PID"])
    app = find_game(pid)
    if app is None:
        print("the game did not appear on the accessibility bus", file=sys.stderr)
        return 2
    events = Events()
    table = Table(app)
    check(wait_for(lambda: table.find("Tu dinero", ROLE.TEXT) is not None
                   and states(table.field("Tu dinero")).contains(STATE.FOCUSED), 10.0),
          "the focus does not start in 'Tu dinero'")
    check_tree(table, "at start")
    check_text_questions(table, pid)
    for number in range(1, HANDS + 1):
        play_hand(number, table, events, pid)
    check_text_questions(table, pid)
    return verdict(f"{HANDS} hands played by keys; every check passed")


if __name__ == "__main__":
    signal_timeout = int(os.environ.get("BLACKJACK_CLIENT_TIMEOUT", "170"))
    import signal

    signal.alarm(signal_timeout)
    sys.exit(main())
