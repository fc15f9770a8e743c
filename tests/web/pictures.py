#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The table on the page looks as the Linux game draws it:

    pictures.py --page <folder> --serve <serve.py> --work <folder> --reference <program>

<program> is blackjack_web_reference from a Linux build of this project
(tests/web/reference_table.cpp): run on Qt's offscreen platform at a pixel
ratio of 1, it writes the table's 679×400 client area as the game opens
(start), after hand 1 of the scripted table is dealt on a bet of 1 + 5
(deal) and after that hand's "Pedir" and "Parar" (stand).

The page is opened at a pixel ratio of 1 in a window the size of the table
and its menu bar, so that the game fits it at a scale of 1; the same moments
are played there by mouse clicks, and Chromium's screenshot of the table's
client area is compared with each Linux picture. The pictures of the page,
of Linux and of their differences (differing pixels in red over the Linux
picture, greyed) stay in the work folder for a person to look at.

How close is close enough: the page draws its text with the fonts the game
carries (Liberation Sans, DejaVu Sans) through Qt's own FreeType, Linux with
the system's FreeType and its settings, so glyph edges may differ in their
grey levels, and a glyph may sit one pixel off; everything else (felt,
cards, chips, lines, buttons) is drawn by the same Qt code from the same
pictures and should match closely. So the two are compared in blocks of 4×4
pixels, each block's mean colour, which absorbs a glyph's one-pixel shifts
and grey levels; a block differs when a colour channel's mean differs by more
than BLOCK_TOLERANCE, and at most MAX_DIFFERING_SHARE of the blocks may
differ. A card face is 71×96 pixels, over 400 blocks, 2.5 % of the table;
one missing, misplaced or wrongly scaled picture, or a table drawn at
another scale or place, differs far more than that share. The test also
checks that it tells the moments apart (the page after the deal does not
pass for the table as it opens).
Exits 0 when every picture is close enough, 1 otherwise, 77 when the Linux
program is missing.
"""

import os
import subprocess
import sys

import png
from harness import ENGINES, Checks, Failure, Session, note
from game import Game, arguments, matches
from screens import SMALLEST_TARGET

BLOCK = 4
BLOCK_TOLERANCE = 24
MAX_DIFFERING_SHARE = 0.01
MOMENTS = ("start", "deal", "stand")


def block_means(image):
    columns, rows = image.width // BLOCK, image.height // BLOCK
    means = []
    pixels = image.pixels
    for row in range(rows):
        for column in range(columns):
            total = [0, 0, 0]
            for y in range(row * BLOCK, (row + 1) * BLOCK):
                start = (y * image.width + column * BLOCK) * 3
                for i in range(BLOCK):
                    total[0] += pixels[start + i * 3]
                    total[1] += pixels[start + i * 3 + 1]
                    total[2] += pixels[start + i * 3 + 2]
            means.append(tuple(t / (BLOCK * BLOCK) for t in total))
    return columns, rows, means


def compare(page_image, linux_image):
    """The share of 4×4 blocks that differ, the differing blocks, and the
    share of single pixels differing by more than BLOCK_TOLERANCE (shown,
    not judged)."""
    columns, rows, page_means = block_means(page_image)
    _, _, linux_means = block_means(linux_image)
    differing = [i for i, (a, b) in enumerate(zip(page_means, linux_means))
                 if max(abs(x - y) for x, y in zip(a, b)) > BLOCK_TOLERANCE]
    pixels = sum(1 for i in range(0, len(page_image.pixels), 3)
                 if max(abs(page_image.pixels[i + c] - linux_image.pixels[i + c])
                        for c in range(3)) > BLOCK_TOLERANCE)
    return (len(differing) / (columns * rows), differing, columns,
            pixels / (page_image.width * page_image.height))


def difference_picture(linux_image, differing, columns):
    out = png.Image(linux_image.width, linux_image.height)
    for i in range(0, len(out.pixels), 3):
        grey = sum(linux_image.pixels[i:i + 3]) // 6 + 64
        out.pixels[i:i + 3] = bytes((grey, grey, grey))
    for block in differing:
        bx, by = block % columns * BLOCK, block // columns * BLOCK
        for y in range(by, by + BLOCK):
            for x in range(bx, bx + BLOCK):
                at = (y * out.width + x) * 3
                out.pixels[at:at + 3] = b"\xff\x00\x00"
    return out


def linux_pictures(program, folder):
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_SCALE_FACTOR="1")
    environment.pop("QT_SCREEN_SCALE_FACTORS", None)
    environment.pop("QT_AUTO_SCREEN_SCALE_FACTOR", None)
    run = subprocess.run([program, folder], env=environment, capture_output=True, timeout=120)
    if run.returncode != 0:
        raise Failure(f"{program} ended with {run.returncode}: {run.stderr.decode()[-500:]}")
    pictures = {}
    for moment in MOMENTS:
        with open(os.path.join(folder, f"{moment}.png"), "rb") as data:
            pictures[moment] = png.read(data.read())
    return pictures


def settled_frame(page):
    # Two animation frames: the canvas shows what Qt painted for the last change.
    page.settled_frame()


def main():
    options = arguments(__doc__, (["--reference"], {"default": ""}), engines=ENGINES)
    if not options.reference or not os.access(options.reference, os.X_OK):
        print(f"SKIP: no Linux table to compare with ({options.reference or 'none given'}); "
              "build blackjack_web_reference in a Linux build of this project and give it to "
              "the web build as BLACKJACK_WEB_REFERENCE", flush=True)
        return 77
    checks = Checks(f"The page's pictures of the table in {options.engine}")
    work = os.path.abspath(options.work)
    os.makedirs(work, exist_ok=True)
    try:
        linux = linux_pictures(options.reference, os.path.join(work, "linux"))
    except Failure as failure:
        checks.fail(str(failure))
        return checks.finish()

    with Session(work, options.engine) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        page.set_viewport(1280, 800, 1)
        game = Game(page)
        try:
            game.open(server.url, "hands")
            state = game.state()
            # The menu bar's height at the scale the game draws at now (its
            # pixel ratio over the page's 1).
            menu = (state["rects"]["table"][1] - state["rects"]["window"][1]) / state["ratio"]
            # The window the size of the table and its menu bar, at scale 1:
            # the menu bar at least as tall as a finger's smallest target,
            # as the page makes it.
            size = (679, 400 + max(round(menu), SMALLEST_TARGET))
            page.set_viewport(*size, 1)
            # Started anew in it: the page may choose its scale only as the
            # game starts.
            game.open(server.url, "hands")
            state = game.wait(lambda s: s["rects"]["table"][2:] == [679, 400]
                              and abs(s["ratio"] - 1) < 0.001,
                              f"the table's 679×400 at a scale of 1 in a page of {size}")
            note(f"the page at {size[0]}×{size[1]}: the table at {state['rects']['table']}")
            shots = {}

            def take(moment):
                settled_frame(page)
                x, y, w, h = game.state()["rects"]["table"]
                shots[moment] = png.read(page.screenshot((x, y, w, h, 1)))

            take("start")
            for move, shown in (("imgCoin1", {"bet": "1"}), ("imgCoin2", {"bet": "6"}),
                                ("cmd2", {"places": [2, 6, 7]})):
                game.press(move)
                game.wait(lambda s: matches(s, shown), str(shown))
            # The pointer away from the buttons, over the felt of the dealer's
            # row, where nothing lights up under it.
            x, y, w, h = game.state()["rects"]["table"]
            page.move(x + w * 0.9, y + h * 0.1)
            take("deal")
            for move, shown in (("cmdHit", {"places": [2, 6, 7, 8]}),
                                ("cmdStand", {"enabled": ["cmdContinue"], "money": "306"})):
                game.press(move)
                game.wait(lambda s: matches(s, shown), str(shown))
            page.move(x + w * 0.9, y + h * 0.1)
            take("stand")
        except Failure as failure:
            checks.fail(str(failure))
            return checks.finish()

    for moment in MOMENTS:
        shot, reference = shots[moment], linux[moment]
        png.write(shot, os.path.join(work, f"page-{moment}.png"))
        if not checks.check((shot.width, shot.height) == (reference.width, reference.height),
                            f"{moment}: the page's table is {shot.width}×{shot.height} pixels, "
                            f"Linux's {reference.width}×{reference.height}"):
            continue
        share, differing, columns, pixel_share = compare(shot, reference)
        note(f"{moment}: {share:.2%} of the 4×4 blocks differ (at most "
             f"{MAX_DIFFERING_SHARE:.0%} may); {pixel_share:.2%} of single pixels differ")
        picture = os.path.join(work, f"difference-{moment}.png")
        png.write(difference_picture(reference, differing, columns), picture)
        checks.check(share <= MAX_DIFFERING_SHARE,
                     f"{moment}: the page's table differs from Linux's in {share:.2%} of its "
                     f"blocks; see {work}/page-{moment}.png, linux/{moment}.png and "
                     f"difference-{moment}.png")
    # The measure tells a dealt table from an empty one.
    if (shots["deal"].width, shots["deal"].height) != (linux["start"].width,
                                                       linux["start"].height):
        return checks.finish()
    share, _, _, _ = compare(shots["deal"], linux["start"])
    checks.check(share > MAX_DIFFERING_SHARE * 3,
                 f"the page after the deal passes for the table as it opens ({share:.2%} of "
                 "blocks differ): the comparison cannot see a missing card")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
