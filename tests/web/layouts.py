#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The table whole, sharp and where its layout puts it, on every kind of
screen the page meets, in headless Chromium:

    layouts.py --page <folder> --serve <serve.py> --work <folder> --reference <program>

<program> is blackjack_web_reference from a Linux build of this project
(tests/web/reference_table.cpp), which lays the table out with the page's
own layout code (platform/web/page_layout.hpp).

The game starts in a window of 600×800 at a pixel ratio of 1 (a desktop
window dragged narrow, which Qt drew unscaled and cut when the page scaled
the table below 1) and is compared with Linux there as it opens, after hand
1 of the scripted table (?table=hands) is dealt and after the hand is
played out by taps at the elements' places. Then, the hand settled on the
table, the page is taken through a grid of screens from 320×480 to
3840×2160 CSS pixels at ratios 1, 1.25, 1.5, 2, 2.625 and 3: narrow and
wide desktop windows, phones upright and on their side, tablets, 4K
screens. On each:

- the layout is the one the screen calls for: the tall column where the
  screen is taller than wide and the usual table's buttons (33 of its
  pixels tall) would be under 44 CSS pixels, the usual table elsewhere;
- the table is whole on the screen and fills it as far as its layout lets
  it, its window over the canvas to the last pixel;
- it is drawn for the screen's pixels: the canvas has them, and Qt paints
  at the screen's ratio times the table's scale (where that is under 1, Qt
  paints a pixel for each of the table's and the canvas has as many, which
  the browser shows smaller);
- on the usual layout no chip, button or menu title is under 24×24 CSS
  pixels where the screen is at least 568×320; on the tall one none is
  under 24×24 anywhere, nor under 44×44 where the screen is 360 or more
  wide, and no text is under 10 CSS pixels where it is 320 or more wide;
- the picture of the table's window is the one Linux draws of the same
  table at the same layout and pixel ratio: at most 1 % of its blocks of
  4×4 of the table's pixels differ by more than 24 in a colour channel's
  mean (fonts are drawn by two FreeTypes; everything else by the same Qt
  code). Where the window has more than 4 million pixels, a square of
  2048 of them in its middle is compared (the rest is the same drawing).

The pictures of the page, of Linux and of their differences stay in the
work folder, one folder per screen. Exits 0 when every check passed, 1
otherwise, 77 when the Linux program is missing.
"""

import os
import subprocess
import sys
import time

from harness import Checks, Failure, Session, note
from game import Game, arguments, matches
from pictures import settled_frame
from screens import (COMFORTABLE_TARGET, SMALLEST_TARGET, check_fits, check_targets, check_texts,
                     resize, table_scale, target_sizes)

MAX_DIFFERING_SHARE = 0.01
# Beyond this many pixels in the window, a square in its middle is compared.
WHOLE_PICTURE_PIXELS = 4_000_000
REGION = 2048

# The screens: width and height in CSS pixels, pixel ratio, whether it is a
# phone or tablet (touch, a mobile viewport), the layout it calls for.
START = (600, 800, 1, False, "tall")
GRID = [
    START,
    (320, 480, 1, False, "tall"),
    (568, 320, 1, False, "usual"),
    (640, 720, 1, False, "tall"),
    (1024, 768, 1, False, "usual"),
    (3840, 2160, 1, False, "usual"),
    (480, 800, 1.25, False, "tall"),
    (1536, 864, 1.25, False, "usual"),
    (360, 640, 1.5, True, "tall"),
    (1280, 720, 1.5, False, "usual"),
    (2560, 1440, 1.5, False, "usual"),
    (768, 1024, 2, True, "tall"),
    (1024, 768, 2, True, "usual"),
    (1920, 1080, 2, False, "usual"),
    (412, 915, 2.625, True, "tall"),
    (915, 412, 2.625, True, "usual"),
    (360, 740, 3, True, "tall"),
    (844, 390, 3, True, "usual"),
    (568, 320, 3, True, "usual"),
    (3840, 2160, 3, False, "usual"),
    START,
]

# Hand 1 of the scripted table, by taps, to its end.
HAND = [
    ("imgCoin1", {"bet": "1"}),
    ("imgCoin2", {"bet": "6"}),
    ("cmd2", {"places": [2, 6, 7]}),
    ("cmdHit", {"places": [2, 6, 7, 8]}),
    ("cmdStand", {"enabled": ["cmdContinue"], "money": "306"}),
]


def name_of(screen):
    width, height, ratio, _, _ = screen
    return f"{width}x{height}@{ratio}"


def picture_region(state, ratio):
    """The part of the window to compare, in pixels of the screen relative to
    the window, and the same on the page in CSS pixels; None for all of it."""
    x, y, w, h = state["rects"]["window"]
    width, height = round(w * ratio), round(h * ratio)
    if width * height <= WHOLE_PICTURE_PIXELS:
        return None, (x, y, w, h)
    side_x, side_y = min(REGION, width), min(REGION, height)
    left, top = (width - side_x) // 2, (height - side_y) // 2
    return (left, top, side_x, side_y), (x + left / ratio, y + top / ratio, side_x / ratio,
                                         side_y / ratio)


def compare_with_linux(page, state, ratio, reference, folder, moments):
    """Takes the page's pictures (the moments are in `moments`, taken already
    or to take now) and has Linux draw and compare the same; returns
    {moment: (share, sizes)}."""
    layout = state["layout"]
    command = [reference, os.path.join(folder, "linux"), "--layout", layout["name"],
               "--window", f"{layout['window'][0]}x{layout['window'][1]}",
               "--menu-bar", str(layout["menuBar"]), "--compare", folder]
    if len(moments) == 1:
        command += ["--only", moments[0]]
    region, _ = picture_region(state, ratio)
    if region:
        command += ["--region", ",".join(str(n) for n in region)]
    # Where Qt paints a pixel for each of the table's and the browser shows
    # them smaller, Linux's picture is made as small.
    shown = ratio * table_scale(state) / state["paintRatio"]
    if shown < 0.999:
        command += ["--shown", repr(shown)]
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                       QT_SCALE_FACTOR=repr(state["paintRatio"]))
    for variable in ("QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"):
        environment.pop(variable, None)
    run = subprocess.run(command, env=environment, capture_output=True, timeout=120)
    if run.returncode != 0:
        raise Failure(f"{reference} ended with {run.returncode}: {run.stderr.decode()[-500:]}")
    results = {}
    for line in run.stdout.decode().splitlines():
        moment, share, linux_size, page_size = line.split()
        results[moment] = (float(share), linux_size, page_size)
    return results


def take_picture(page, state, ratio, folder, moment):
    """The page's picture of the table's window (or its middle), in the
    screen's pixels, as page-<moment>.png."""
    settled_frame(page)
    settled_frame(page)
    _, (x, y, w, h) = picture_region(state, ratio)
    # On whole pixels of the screen, as the canvas is shown.
    left, top = round(x * ratio) / ratio, round(y * ratio) / ratio
    data = page.screenshot((left, top, round(w * ratio) / ratio, round(h * ratio) / ratio, 1))
    with open(os.path.join(folder, f"page-{moment}.png"), "wb") as out:
        out.write(data)


def check_screen(game, checks, screen, state, where):
    """The targets and texts the screen calls for, on its layout."""
    width, height, _, _, layout = screen
    targets = target_sizes(state)
    if layout == "usual":
        if width >= 568 and height >= 320:
            name, side = check_targets(checks, where, targets, SMALLEST_TARGET)
            note(f"{where}: the smallest target is {name}, {side:.1f} CSS pixels across")
        return
    least = COMFORTABLE_TARGET if width >= 360 else SMALLEST_TARGET
    name, side = check_targets(checks, where, targets, least)
    note(f"{where}: the smallest target is {name}, {side:.1f} CSS pixels across")
    if width >= 320:
        name, size = check_texts(checks, where, state["texts"])
        note(f"{where}: the smallest text is {name}'s, {size:.1f} CSS pixels")


def main():
    options = arguments(__doc__, (["--reference"], {"default": ""}))
    if not options.reference or not os.access(options.reference, os.X_OK):
        print(f"SKIP: no Linux table to compare with ({options.reference or 'none given'}); "
              "build blackjack_web_reference in a Linux build of this project and give it to "
              "the web build as BLACKJACK_WEB_REFERENCE", flush=True)
        return 77
    checks = Checks("The table on every screen")
    work = os.path.abspath(options.work)
    results = []
    with Session(work, options.engine) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        width, height, ratio, mobile, layout = START
        page.set_viewport(width, height, ratio, mobile=mobile, touch=True)
        game = Game(page)
        try:
            game.open(server.url, "hands")
            where = f"opened at {name_of(START)}"
            state = check_fits(game, checks, width, height, ratio, where, layout)
            folder = os.path.join(work, "start-" + name_of(START))
            os.makedirs(folder, exist_ok=True)
            take_picture(page, state, ratio, folder, "start")
            for number, (move, shown) in enumerate(HAND):
                game.press(move, "touch")
                game.wait(lambda s: matches(s, shown), str(shown))
                if number == 2:
                    take_picture(page, state, ratio, folder, "deal")
            take_picture(page, state, ratio, folder, "stand")
            for moment, (share, linux, page_size) in sorted(compare_with_linux(
                    page, state, ratio, options.reference, folder,
                    ["start", "deal", "stand"]).items()):
                checks.check(share <= MAX_DIFFERING_SHARE,
                             f"{where}, {moment}: the page's table differs from Linux's in "
                             f"{share:.2%} of its blocks ({page_size} against {linux}); see "
                             f"{folder}")
                results.append((f"{name_of(START)} {moment}", layout, share))

            for index, screen in enumerate(GRID[1:], start=1):
                width, height, ratio, mobile, layout = screen
                where = name_of(screen)
                began = time.monotonic()
                try:
                    resize(game, width, height, ratio, mobile, layout, where)
                    state = check_fits(game, checks, width, height, ratio, where, layout)
                    check_screen(game, checks, screen, state, where)
                    folder = os.path.join(work, f"{index:02}-{where}")
                    os.makedirs(folder, exist_ok=True)
                    take_picture(page, state, ratio, folder, "stand")
                    share, linux, page_size = compare_with_linux(
                        page, state, ratio, options.reference, folder, ["stand"])["stand"]
                    checks.check(share <= MAX_DIFFERING_SHARE,
                                 f"{where}: the page's table differs from Linux's in "
                                 f"{share:.2%} of its blocks ({page_size} against {linux}); "
                                 f"see {folder}")
                    results.append((where, state["layout"]["name"], share))
                    note(f"{where}: {share:.2%} of blocks differ ({page_size}), "
                         f"{time.monotonic() - began:.1f} s")
                except Failure as failure:
                    checks.fail(f"{where}: {failure}")
            # The hand is still there, as it was.
            state = game.state()
            checks.check(matches(state, {"money": "306", "enabled": ["cmdContinue"],
                                         "places": [1, 2, 3, 6, 7, 8]}),
                         f"after the screens the table shows money {state['money']}, places "
                         f"{state['places']}, enabled {state['enabled']}")
        except Failure as failure:
            checks.fail(str(failure))
    note("The screens: layout, share of blocks differing from Linux")
    for where, layout, share in results:
        note(f"  {where:24} {layout:6} {share:.2%}")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
