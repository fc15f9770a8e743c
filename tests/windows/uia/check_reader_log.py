#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what a Windows screen reader was told while reader_under_wine.sh
played the scripted table by keys, from the log of the recording
UIAutomationCore.dll stand-in and the marks the player wrote as each step
started:

    check_reader_log.py <uia.log> <marks.txt> <web address> <mail address> <version>

a. the news of both hands: every piece exactly once, in order, in the words
   Orca hears, each raised on the table's own window element (NVDA drops
   notifications of elements without a window handle) and none told in a
   way that cuts off what the reader is saying;
b. the focus events: exactly the elements the game sends the focus to, with
   no bounce through "Tu dinero" or "Parar" on the way;
c. a step's focus event comes before that step's news;
d. a reader's requests: the first brings the focus once, later ones bring
   nothing, nor does one made with the menu open;
e. the side windows: walking the menus to the command leaves the table's
   elements alone, then the focus goes straight to "Aceptar", the window is
   told opened and read out with its content after the focus, the focus back
   on the table is told once when it closes, and nothing in it is nameless;
f. the table as a reader browsing it finds it during hand 1 (and the Rules
   window, open, as far as any window goes): every element
   named, the hole card nowhere, each card that lies face up and the card
   back there by name, no Value with words a reader could change, Invoke
   only on enabled buttons and menu items, one element with the keyboard
   focus ("Pedir"), the labels of the bet and the money not standing beside
   their fields, a table that cannot be maximized, and the news raised on
   the very element the tree has for the window (the same runtime id).
   What only a change to Qt 6.4's bridge could take away is listed, not
   failed: the empty, writable Value it gives every element but a plain
   text, and the Invoke it gives every element with an action (the bet and
   money fields, which take the focus, the window and the menu bar);
g. a reader's presses of "Parar" and at once "Pedir" both went through to
   the game (the news of hand 1 shows that only the stand counted);
h. a reader's SetFocus on each element that says it cannot take the focus
   moves no focus, and a request to maximize the table leaves it as it was.

Prints the news of both hands next to the focus events, with their times.
Exits 0 when every check passed, 1 otherwise.
"""

import difflib
import sys

TABLE_WINDOW = ("Window", "Black Jack", "frmZarn", "window:Black Jack")
MENU_TYPES = {"Menu", "MenuItem", "MenuBar"}
# A notification with these cuts off what the reader is saying.
CUTTING_OFF = {"ImportantMostRecent", "MostRecent"}

# The rules as the Rules window shows them, spacing included.
RULES = ('Primero se hace una apuesta y luego se presiona el bóton "Repartir".Se reparten dos '
         "cartas a cada jugador, una de las cartas del dealer se encuntra cubierta." + " " * 33 +
         "El  objetivo del juego es llegar a 21, lo cual se logra sumando las cartas que se "
         "tienen (10,11,12 y 13, valen 10. A si está primera vale 11, sino, vale 1). Si se tiene "
         "A y una carta que vale 10, se tiene Black Jack y se gana 2 y 1/2 veces lo que se "
         "apostó, en caso contrario, se gana dos veces los que apostó.")

# The steps of both hands as reader_under_wine.sh plays them: the mark, the
# key, the elements the focus goes to, and the news. The table's chosen
# hands (scripted_table.cpp): in hand 1 the dealer holds the King of spades
# face down and the 5 of hearts and draws the 9 of clubs (24), the player the
# 7 of diamonds and the 4 of clubs and draws the Queen of hearts (21), on a
# bet of 1 + 5; in hand 2 the dealer holds the 10 of diamonds face down and
# the 8 of clubs (18), the player the 10 of spades and the 9 of hearts and
# draws the King of clubs (29), on a bet of 1, which ends the hand by itself.
HAND_1 = [
    ("h1-tab-bet", "Tab", ["Apuesta"], []),
    ("h1-tab-chip1", "Tab", ["Ficha de 1"], []),
    ("h1-bet1", "Space", [], ["Apuesta: 1. Tu dinero: 299"]),
    ("h1-tab-chip5", "Tab", ["Ficha de 5"], []),
    ("h1-bet5", "Space", [], ["Apuesta: 6. Tu dinero: 294"]),
    ("h1-tab-chip10", "Tab", ["Ficha de 10"], []),
    ("h1-tab-chip15", "Tab", ["Ficha de 15"], []),
    ("h1-tab-chip20", "Tab", ["Ficha de 20"], []),
    ("h1-tab-deal", "Tab", ["Repartir"], []),
    ("h1-deal", "Enter on Repartir", ["Pedir"],
     ["Cartas del dealer: una tapada y 5 de corazones. "
      "Tus cartas: 7 de diamantes y 4 de tréboles"]),
    ("h1-hit", "Enter on Pedir", [], ["Tu carta: Reina de corazones"]),
    ("h1-tab-stand", "Tab", ["Parar"], []),
    ("h1-stand", "Invoke Parar, then Pedir", ["Continuar"],
     ["Cartas del dealer: Rey de picas y 9 de tréboles. "
      "Ganaste, tienes 21 y el dealer tiene 24. Tu dinero: 306"]),
    ("h1-continue", "Enter on Continuar", ["Ficha de 1"], []),
]
HAND_2 = [
    ("h2-bet1", "Space", [], ["Apuesta: 1. Tu dinero: 305"]),
    ("h2-tab-chip5", "Tab", ["Ficha de 5"], []),
    ("h2-tab-chip10", "Tab", ["Ficha de 10"], []),
    ("h2-tab-chip15", "Tab", ["Ficha de 15"], []),
    ("h2-tab-chip20", "Tab", ["Ficha de 20"], []),
    ("h2-tab-deal", "Tab", ["Repartir"], []),
    ("h2-deal", "Enter on Repartir", ["Pedir"],
     ["Cartas del dealer: una tapada y 8 de tréboles. "
      "Tus cartas: 10 de picas y 9 de corazones"]),
    ("h2-hit", "Enter on Pedir (passes 21)", ["Continuar"],
     ["Tu carta: Rey de tréboles. Carta del dealer: 10 de diamantes. "
      "Perdiste, tienes 29 y el dealer tiene 18. Tu dinero: 305"]),
    ("h2-continue", "Enter on Continuar", ["Ficha de 1"], []),
]
HANDS = [("hand 1", HAND_1, "h2-bet1"), ("hand 2", HAND_2, "rules-menu")]

failures = []
passed = 0


def check(ok, message):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(message)
        print(f"FAIL: {message}")
    return ok


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


class Line:
    """One call the game made into UI Automation."""

    def __init__(self, index, text):
        fields = text.split("\t")
        self.index = index
        self.time = float(fields[0])
        self.what = fields[1] if len(fields) > 1 else ""
        rest = fields[2:]
        self.sender = None
        self.text = ""
        self.detail = []
        if self.what == "focus":
            self.sender = tuple(unescape(f) for f in rest[0:4])
        elif self.what == "event":
            self.detail = rest[0:1]
            self.sender = tuple(unescape(f) for f in rest[1:5])
        elif self.what == "notification":
            self.detail = rest[0:3]
            self.sender = tuple(unescape(f) for f in rest[3:7])
            self.text = unescape("\t".join(rest[7:]))
        elif self.what == "property":
            self.detail = [unescape(f) for f in rest[0:3]]
            self.sender = tuple(unescape(f) for f in rest[3:7])
        elif self.what == "structure":
            self.detail = rest[0:2]
            self.sender = tuple(unescape(f) for f in rest[2:6])
        else:
            self.detail = [unescape(f) for f in rest]
        if self.sender is not None and len(self.sender) < 4:
            self.sender = tuple(list(self.sender) + [""] * (4 - len(self.sender)))

    @property
    def type(self):
        return self.sender[0] if self.sender else ""

    @property
    def name(self):
        return self.sender[1] if self.sender else ""

    @property
    def automation_id(self):
        return self.sender[2] if self.sender else ""

    def shown(self):
        if self.what == "focus":
            return f"{self.time:12.3f}  focus         {self.type} \"{self.name}\""
        if self.what == "notification":
            kind, processing, _ = self.detail
            return (f"{self.time:12.3f}  notification  {kind}/{processing} on {self.type} "
                    f"\"{self.name}\" ({self.automation_id}): \"{self.text}\"")
        sender = f" {self.type} \"{self.name}\" ({self.automation_id})" if self.sender else ""
        return f"{self.time:12.3f}  {self.what:13} {' '.join(self.detail)}{sender}"


def read(log_path, marks_path):
    with open(log_path, encoding="utf-8", errors="replace") as log:
        lines = [Line(i, text.rstrip("\r\n")) for i, text in enumerate(log) if text.strip()]
    marks = {}
    order = []
    with open(marks_path, encoding="utf-8") as marks_file:
        for text in marks_file:
            name, at = text.rstrip("\n").split("\t")
            marks[name] = int(at)
            order.append(name)
    return lines, marks, order


def segment(lines, marks, order, start, end=None):
    """The log's lines from the mark `start` to the mark `end` (or the next
    mark)."""
    first = marks[start]
    if end is None:
        following = order[order.index(start) + 1:]
        end = following[0] if following else None
    last = marks[end] if end else len(lines)
    return [line for line in lines if first <= line.index < last]


def differences(got, expected):
    """What is missing, told more than once, out of place or unexpected."""
    if not got:
        return f"nothing was told (expected {len(expected)} pieces)"
    said = []
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(a=expected, b=got, autojunk=False).get_opcodes():
        if tag in ("delete", "replace"):
            said += [f"missing \"{piece}\"" for piece in expected[i1:i2]]
        if tag in ("insert", "replace"):
            said += [f"{'repeated' if piece in expected else 'unexpected'} \"{piece}\""
                     for piece in got[j1:j2]]
    return "; ".join(said)


def focus_names(part):
    return [line.name for line in part if line.what == "focus"]


def table_focus(part):
    """Focus events of elements that are neither menus nor menu commands."""
    return [line for line in part if line.what == "focus" and line.type not in MENU_TYPES]


def check_hands(lines, marks, order):
    for hand, steps, end in HANDS:
        part = segment(lines, marks, order, steps[0][0], end)
        # a. The news, exactly once each, in order, in the right words.
        told = [line for line in part if line.what == "notification"]
        expected_news = [piece for step in steps for piece in step[3]]
        check([line.text for line in told] == expected_news,
              f"a. {hand}: the news differs from what the table showed: "
              f"{differences([line.text for line in told], expected_news)}")
        for line in told:
            check(line.detail[1] not in CUTTING_OFF,
                  f"a. {hand}: \"{line.text}\" is told with {line.detail[1]}, which cuts off "
                  "what the reader is saying")
            check(line.sender == TABLE_WINDOW,
                  f"a. {hand}: \"{line.text}\" is raised on {line.sender}, not on the table's "
                  f"window element {TABLE_WINDOW}")
        # b. The focus, exactly where the game sends it.
        expected_focus = [name for step in steps for name in step[2]]
        check(focus_names(part) == expected_focus,
              f"b. {hand}: the focus events were {focus_names(part)}, not {expected_focus}")
        for name, key, focus, news in steps:
            step_part = segment(lines, marks, order, name)
            got = focus_names(step_part)
            if focus and len(focus) == 1 and focus[0] in ("Pedir", "Continuar"):
                check(got == focus, f"b. {hand}, {key}: the focus events were {got}, "
                                    f"not straight to {focus[0]}")
            # c. The focus event of a step before the step's news.
            if focus and news:
                moved = next((line for line in step_part
                              if line.what == "focus" and line.name == focus[-1]), None)
                said = next((line for line in step_part if line.what == "notification"), None)
                if moved and said:
                    print(f"c. {hand}, {key}: focus at {moved.time:.3f}, news at {said.time:.3f}")
                check(moved is not None and said is not None and moved.index < said.index,
                      f"c. {hand}, {key}: the focus event for \"{focus[-1]}\" "
                      f"({moved.time if moved else 'none'}) does not come before the step's "
                      f"news ({said.time if said else 'none'})")


def check_requests(lines, marks, order):
    for start, count, expected, what in (
            ("first-request", 1, ["Tu dinero"], "the first request"),
            ("more-requests", 3, [], "three more requests"),
            ("menu-request", 1, None, "a request with the menu open")):
        part = segment(lines, marks, order, start)
        requests = [line for line in part if line.what == "reader-request"]
        check(len(requests) == count and all(line.detail == ["Black Jack", "-25"]
                                             for line in requests),
              f"d. {what}: the game saw {[' '.join(line.detail) for line in requests]}, "
              f"not {count} request(s) for the root element of \"Black Jack\"")
        if expected is None:
            got = [line.name for line in table_focus(part)]
            check(not got, f"d. {what} brought focus events for table elements: {got}")
        else:
            got = focus_names(part)
            check(got == expected, f"d. {what} brought the focus events {got}, not {expected}")


def check_side_window(lines, marks, order, menu, opened, closed, title, automation_id, content):
    what = f"e. \"{title}\" ({automation_id})"
    # F10 and the keys to the command: the focus stays in the menus.
    walk = [(line.name, line.automation_id) for line in
            table_focus(segment(lines, marks, order, menu, opened))]
    check(not walk, f"{what}: while the menus were walked to its command, the focus events "
                    f"went to table elements {walk}")
    part = segment(lines, marks, order, opened)
    got = [(line.name, line.automation_id) for line in table_focus(part)]
    check(len(got) == 1 and got[0][0] == "Aceptar"
          and got[0][1].startswith(automation_id + "."),
          f"{what}: the focus events after Enter on the menu command were {got}, "
          "not straight to its \"Aceptar\"")
    focus = next((line for line in part if line.what == "focus" and line.name == "Aceptar"), None)
    windows_opened = [line for line in part if line.what == "event" and line.detail == ["WindowOpened"]
                      and line.automation_id == automation_id]
    check(len(windows_opened) == 1,
          f"{what}: {len(windows_opened)} window-opened events for it, not one")
    told = [line for line in part if line.what == "notification"]
    check(len(told) == 1 and told[0].text == content and told[0].automation_id == automation_id
          and told[0].sender[3] == f"window:{title}",
          f"{what}: its news was {[(line.text, line.sender) for line in told]}, not its "
          f"content on the window itself")
    for line in told:
        check(line.detail[1] not in CUTTING_OFF,
              f"{what}: its content is told with {line.detail[1]}")
    check(focus is not None and told and focus.index < told[0].index,
          f"{what}: its content is not told after the focus event for \"Aceptar\"")
    if focus is not None and told:
        print(f"e. {title}: focus on Aceptar at {focus.time:.3f}, content told at "
              f"{told[0].time:.3f}")
    nameless = sorted({line.automation_id for line in part if line.sender
                       and line.automation_id.startswith(automation_id)
                       and (not line.name or line.name.startswith("window:"))})
    check(not nameless, f"{what}: nameless elements told: {nameless}")
    back = focus_names(segment(lines, marks, order, closed))
    check(back == ["Ficha de 1"],
          f"{what}: on closing, the focus back on the table was told as {back}, not once as "
          "[\"Ficha de 1\"]")


# The hand 1 tree: the hole card is the King of spades; the cards that lie
# face up, the 5 of hearts and the 7 of diamonds and 4 of clubs.
HOLE_CARD = "Rey de picas"
FACE_UP = ["Carta del dealer: 5 de corazones", "Tu carta: 7 de diamantes",
           "Tu carta: 4 de tréboles", "Carta tapada del dealer"]
# What can be pressed; everything else offers no Invoke.
PRESSABLE_TYPES = {"Button", "MenuItem", "Hyperlink"}
# Qt 6.4's bridge gives an Invoke to whatever has an action: the fields and
# the window need theirs to take the focus, and the menu bar's comes with
# Qt's own interface of it.
QT_INVOKE_TYPES = {"Edit", "Window", "MenuBar"}
# The labels painted beside the bet and the money.
AMOUNT_LABELS = {"Apuestas", "Tu dinero"}


class Element:
    """One element of a tree the stand-in wrote down."""

    def __init__(self, line):
        fields = [unescape(f) for f in line.detail] + [""] * 9
        (self.label, depth, self.type, self.name, self.automation_id, states, patterns,
         self.runtime_id, self.rectangle) = fields[:9]
        self.depth = int(depth) if depth.isdigit() else -1
        self.states = set() if states == "-" else set(states.split(","))
        self.patterns = [] if patterns == "-" else patterns.split(" ")

    def has(self, pattern):
        return any(p == pattern or p.startswith(pattern + "(") for p in self.patterns)

    def __str__(self):
        return (f"{'  ' * max(self.depth, 0)}{self.type} \"{self.name}\" ({self.automation_id}) "
                f"[{','.join(sorted(self.states)) or '-'}] {' '.join(self.patterns) or '-'}")


def tree(lines, label):
    return [Element(line) for line in lines if line.what == "tree" and line.detail[:1] == [label]]


def check_tree(lines):
    elements = tree(lines, "hand")
    if not check(elements, "f. the stand-in wrote down no tree during hand 1"):
        return
    print("f. The table during hand 1 as a reader browsing it finds it:")
    for element in elements:
        print("    " + str(element))
    root = elements[0]
    check((root.type, root.name, root.automation_id) == TABLE_WINDOW[:3],
          f"f. the tree starts at {root}, not at the table's window")
    check_browsed(elements, "f. the table", "Pedir")
    check(not [e for e in elements if HOLE_CARD in e.name],
          f"f. the hole card ({HOLE_CARD}) is named in the tree")
    names = [e.name for e in elements]
    missing = [name for name in FACE_UP if name not in names]
    check(not missing, f"f. the cards on the table are missing from the tree: {missing}")
    beside = [str(e).strip() for e in elements if e.type == "Text" and e.name in AMOUNT_LABELS]
    check(not beside, f"f. the labels of the bet and the money stand beside their fields: {beside}")
    check("Window(normal,cannot-maximize)" in root.patterns,
          f"f. the table's window element offers {root.patterns}, not a Window that is normal "
          "and cannot be maximized")
    news_ids = {line.detail[0] for line in lines if line.what == "runtime-id"
                and tuple(unescape(f) for f in line.detail[1:5]) == TABLE_WINDOW}
    check(news_ids == {root.runtime_id},
          f"f. the news is raised on runtime id(s) {sorted(news_ids)}, the tree has "
          f"{root.runtime_id} for the table's window: a reader takes them for different elements")
    print(f"f. runtime id of the window in the tree {root.runtime_id}, of the news' sender "
          f"{sorted(news_ids)}")

    rules = tree(lines, "rules")
    if check(rules, "f. the stand-in wrote down no tree of the Rules window"):
        print("f. The Rules window as a reader browsing it finds it:")
        for element in rules:
            print("    " + str(element)[:160])
        check_browsed(rules, "f. the Rules window", "Aceptar")


def check_browsed(elements, what, focus):
    """What every window a reader browses must be: its elements named, no
    words a reader could change, Invoke only where something is pressed, and
    the keyboard focus on one element."""
    nameless = [str(e).strip() for e in elements if not e.name.strip()]
    check(not nameless, f"{what}: nameless elements: {nameless}")
    qt_limits = []
    for element in elements:
        for pattern in element.patterns:
            if pattern.startswith("Value("):
                if pattern == 'Value("",rw)':
                    qt_limits.append(f"{element.type} \"{element.name}\": {pattern}")
                    continue
                check(pattern.endswith(",ro)"),
                      f"{what}: {element} offers {pattern}: words a reader could change")
        if element.has("Invoke"):
            if element.type in QT_INVOKE_TYPES and "disabled" not in element.states:
                qt_limits.append(f"{element.type} \"{element.name}\": Invoke")
                continue
            check(element.type in PRESSABLE_TYPES and "disabled" not in element.states,
                  f"{what}: {element} offers Invoke, but is not a "
                  f"{'/'.join(sorted(PRESSABLE_TYPES))} that can be pressed now")
    print(f"{what}, what only a change to Qt's bridge could take away ({len(qt_limits)}): "
          + "; ".join(q[:80] for q in qt_limits))
    focused = [e for e in elements[1:] if "focused" in e.states]
    check([e.name for e in focused] == [focus],
          f"{what}: the elements with the keyboard focus are "
          f"{[str(e).strip()[:80] for e in focused]}, not \"{focus}\" alone")


def check_presses(lines, marks, order):
    part = segment(lines, marks, order, "h1-stand")
    pressed = [line.detail for line in part if line.what == "invoke"]
    check(pressed == [["Parar", "0x00000000"], ["Pedir", "0x00000000"]],
          f"g. a reader's presses of \"Parar\" then \"Pedir\" went {pressed}, not both "
          "through to the game")


def check_probes(lines, marks, order):
    part = segment(lines, marks, order, "probes", "end")
    tried = [line.detail for line in part if line.what == "setfocus"]
    check(tried, "h. the stand-in found no element that says it cannot take the focus")
    took = [f"{name} ({automation_id}): {result}" for name, automation_id, result, *_ in tried
            if result == "0x00000000"]
    moved = [f"{line.type} \"{line.name}\"" for line in part if line.what == "focus"]
    check(not moved, f"h. SetFocus on elements that cannot take the focus moved it: {moved} "
                     f"(SetFocus answered success on {took})")
    maximized = [line.detail for line in part if line.what == "maximize"]
    print(f"h. SetFocus tried on {len(tried)} elements, answered success on {len(took)}; "
          f"maximize answered {maximized}")
    after = tree(lines, "after-probes")
    check(after and "Window(normal,cannot-maximize)" in after[0].patterns,
          f"h. after a request to maximize, the table's window element offers "
          f"{after[0].patterns if after else 'nothing'}")


def print_part(part, labels, kinds):
    """The log's lines of the given kinds, each step's name before its lines."""
    labels = dict(labels)
    for line in part:
        while labels and min(labels) <= line.index:
            print(f"    [{labels.pop(min(labels))}]")
        if line.what in kinds:
            print("  " + line.shown())
    for at in sorted(labels):
        print(f"    [{labels[at]}]")


def print_log(lines, marks, order):
    print("The news of both hands next to the focus events (ms on one clock):")
    for hand, steps, end in HANDS:
        part = segment(lines, marks, order, steps[0][0], end)
        print(f"--- {hand}: {len(focus_names(part))} focus events "
              f"(the game sends the focus {sum(len(s[2]) for s in steps)} times), "
              f"{sum(1 for line in part if line.what == 'notification')} notifications")
        print_part(part, {marks[name]: key for name, key, _, _ in steps},
                   ("focus", "notification"))
    # The reader's requests and the menus before the hands, the side windows
    # after them: everything the game raised.
    for title, first, last in (("the reader's requests and the menu", "first-request", order[
            order.index(HANDS[0][1][0][0])]), ("the side windows", HANDS[-1][2], "end")):
        print(f"--- {title}:")
        names = order[order.index(first):order.index(last)]
        print_part(segment(lines, marks, order, first, last), {marks[n]: n for n in names},
                   ("focus", "notification", "event", "reader-request", "property", "structure"))


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    log_path, marks_path, web, mail, version = sys.argv[1:]
    lines, marks, order = read(log_path, marks_path)
    # The About window's description, the words Orca reads of it on Linux.
    about = f"{web}. {mail}. Versión {version}. Domingo, 21 de Diciembre del 2003"
    print_log(lines, marks, order)
    check_hands(lines, marks, order)
    check_requests(lines, marks, order)
    check_side_window(lines, marks, order, "rules-menu", "rules-open", "rules-close", "Reglas",
                      "frmRules", RULES)
    check_side_window(lines, marks, order, "about-menu", "about-open", "about-close", "Black Jack",
                      "frmAcerca", about)
    check_tree(lines)
    check_presses(lines, marks, order)
    check_probes(lines, marks, order)
    if failures:
        print(f"What a Windows screen reader is told: {len(failures)} of "
              f"{len(failures) + passed} checks failed")
        return 1
    print(f"What a Windows screen reader is told: all {passed} checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
