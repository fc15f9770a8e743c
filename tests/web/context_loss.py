#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The table through a lost WebGL context, on the scripted table
(test_page.cpp, ?table=hands), in a real browser:

    context_loss.py --page <folder> --serve <serve.py> --work <folder> [--engine <engine>]

1. In the middle of hand 1 (after "Repartir"), with the Rules window open,
   the page's WebGL context is lost (WEBGL_lose_context's loseContext(), as
   a GPU reset or a phone taking the memory back does it): the table is
   gone from the screen. The context is given back (restoreContext()): the
   page shows again what it showed before, to the pixel, with nothing new
   told to a screen reader and the focus where it was. The Rules window is
   closed and the hand played on ("Pedir", "Parar"): money 306, each piece
   of news told once.
2. The context is lost again and never given back: within seconds the
   table shows again as it was (drawn on a new canvas over the page's); the
   page is made smaller and back, and the new canvas follows the page's,
   place and pixels; hand 2 is played on it by clicks: money 305.
After each loss, the first move played on changes what the page shows (a
browser that goes on showing a lost canvas's last picture, as WebKitGTK
does, would otherwise pass for one whose table came back). In WebKitGTK a
reader's focus is not checked: the page does not yet tell it there (README).

The pictures before, while lost and after each loss stay in the work folder
(before-*.png, lost-*.png, after-*.png). Exits 0 when every check passed, 1
otherwise.
"""

import os
import sys
import time

import png
from harness import ENGINES, Checks, Failure, Session, note, poll
from game import HOLE_1, Game, Reader, arguments, leaks, report_news, run_steps
from kept_game import CHIPS, DEAL, HAND_2, HIT, RULES_CLOSED, RULES_OPEN, STAND
from pictures import settled_frame

BUTTON = "button"
CANVAS = "document.querySelector('#qtcanvas')"
# How long the page may take to show the table again.
BACK_WITHIN = 30


def picture(page):
    settled_frame(page)
    return png.read(page.screenshot())


def same(one, other):
    return (one.width, one.height) == (other.width, other.height) and one.pixels == other.pixels


def differing_pixels(one, other):
    if (one.width, one.height) != (other.width, other.height):
        return one.width * one.height
    return sum(1 for i in range(0, len(one.pixels), 3)
               if one.pixels[i:i + 3] != other.pixels[i:i + 3])


def lose(page):
    """Loses the WebGL context the table is drawn with now, as the browser
    does when the GPU goes."""
    page.evaluate(f"(() => {{ const gl = {CANVAS}.getContext('webgl');"
                  " window.blackjackLoss = gl.getExtension('WEBGL_lose_context');"
                  " window.blackjackLoss.loseContext(); })()")
    page.wait_for(f"{CANVAS}.getContext('webgl').isContextLost()", 10,
                  what="the table's WebGL context lost")


def through_a_loss(game, checks, reader, work, moment, give_back):
    """Loses the context while the page shows what it shows now; gives it
    back or not; the page must show the same again, drawn with a context
    that works."""
    page = game.page
    before = picture(page)
    focus = reader.focus()
    png.write(before, os.path.join(work, f"before-{moment}.png"))
    lose(page)
    gone = picture(page)
    png.write(gone, os.path.join(work, f"lost-{moment}.png"))
    # WebKitGTK goes on showing a lost canvas's last picture; the others
    # show the page behind it.
    if page.engine != "webkit":
        checks.check(not same(gone, before),
                     f"{moment}: the page looks the same with its WebGL context lost: "
                     "the test loses nothing")
    start = time.monotonic()
    if give_back:
        page.evaluate("window.blackjackLoss.restoreContext()")
    try:
        page.wait_for(f"!{CANVAS}.getContext('webgl').isContextLost()", BACK_WITHIN,
                      what=f"{moment}: the table drawn with a context that is not lost")
    except Failure as failure:
        checks.fail(str(failure))
        return False
    back = poll(lambda: same(picture(page), before), BACK_WITHIN, 0.25)
    took = time.monotonic() - start
    after = picture(page)
    png.write(after, os.path.join(work, f"after-{moment}.png"))
    checks.check(back, f"{moment}: {BACK_WITHIN} s after the context was "
                       f"{'given back' if give_back else 'lost for good'}, the page differs "
                       f"from what it showed before in {differing_pixels(before, after)} pixels")
    if back:
        note(f"{moment}: the table was back {took:.2f} s after the context was "
             f"{'given back' if give_back else 'lost'}")
    # Nothing new for a reader: no news, the focus where it was.
    reader.expect([], checks, f"{moment}, the table back")
    ok, now = reader.wait_focus(focus)
    checks.check(ok, f"{moment}: a reader is told the focus is on {now}, not on {focus}")
    return back


def played_on(game, checks, reader, steps, label):
    """Plays steps on the table that came back: the first of them must
    change what the page shows, which a canvas no longer drawn would not."""
    page = game.page
    shown = picture(page)
    if not run_steps(game, reader, checks, steps[:1], "mouse", None, label):
        return False
    moved = picture(page)
    checks.check(not same(shown, moved), f"{label}{steps[0][0]}: the page shows nothing of "
                                         "it: the table is no longer drawn")
    return run_steps(game, reader, checks, steps[1:], "mouse", None, label)


# The page's canvas and the one laid over it after a loss for good: where
# each lies on the page and its pixels.
CANVASES = """(() => {
    const own = document.querySelector('#qtcanvas');
    const over = document.querySelector('canvas.table-context');
    if (!over)
        return null;
    const place = (c) => { const r = c.getBoundingClientRect();
                           return [r.x, r.y, r.width, r.height, c.width, c.height]; };
    return [place(own), place(over)];
})()"""


def follows_the_page(game, checks):
    """The page made smaller and back: the canvas laid over the page's
    follows it, its place and its pixels, and the table is drawn again."""
    page = game.page
    wide = game.state()["rects"]["window"][2]
    for width, height, drawn in ((960, 600, lambda w: w < wide - 1),
                                 (1280, 800, lambda w: abs(w - wide) <= 0.5)):
        page.set_viewport(width, height, 1)
        try:
            game.wait(lambda s: drawn(s["rects"]["window"][2]),
                      f"the table drawn again for a page of {width}×{height}")
            placed = page.wait_until(
                lambda: (lambda c: c and c[0] == c[1] and c)(page.evaluate(CANVASES)),
                10, what="the canvas laid over the page's at its place and size",
                describe=lambda: page.evaluate(CANVASES))
        except Failure as failure:
            checks.fail(f"the page made {width}×{height}: {failure}")
            return
        note(f"the page made {width}×{height}: both canvases at {placed[0]}")


def main():
    options = arguments(__doc__, engines=ENGINES)
    checks = Checks(f"The table through a lost WebGL context, in {options.engine}")
    work = os.path.abspath(options.work)
    os.makedirs(work, exist_ok=True)
    with Session(work, options.engine) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        page.set_viewport(1280, 800, 1)
        game = Game(page)
        reader = Reader(page)
        try:
            game.open(server.url, "hands")
            opening = CHIPS + DEAL + RULES_OPEN
            if not run_steps(game, reader, checks, opening, "mouse", HOLE_1, "hand 1: "):
                return checks.finish()
            through_a_loss(game, checks, reader, work, "given-back", True)
            found = leaks(page, reader, HOLE_1)
            checks.check(not found, f"the dealer's face-down card \"{HOLE_1}\" is given away "
                                    f"in {'; '.join(found)}")
            if not played_on(game, checks, reader, RULES_CLOSED + HIT + STAND,
                             "hand 1, played on: "):
                return checks.finish()

            through_a_loss(game, checks, reader, work, "never-given-back", False)
            canvases = page.evaluate("document.querySelectorAll('canvas').length")
            note(f"after the loss for good the page has {canvases} canvases")
            follows_the_page(game, checks)
            continuar = [("Continuar", "cmdContinue", {"places": [], "enabled": [], "money": "306"},
                          ("Ficha de 1", BUTTON), []),
                         ("chip of 1", "imgCoin1", {"bet": "1", "money": "305"}, None,
                          ["Apuesta: 1. Tu dinero: 305"])]
            played_on(game, checks, reader, continuar + HAND_2, "hand 2, on the table made again: ")
            report_news(reader)
        except Failure as failure:
            checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
