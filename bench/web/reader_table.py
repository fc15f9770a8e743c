#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the page's table for readers costs the game: how long each bringing
up to date of its elements takes, over hands played as a reader plays them.
A benchmark, not a test: it prints figures and judges nothing.

    /usr/bin/python3 bench/web/reader_table.py build/web/dist [--hands 20] [--work DIR]

(build/web/dist is what scripts/build-web.sh writes; web/serve.py serves it.)
Run it with nothing else busy on the machine. One headless Chromium, the
page at 1280×800 and at an upright phone's 390×844 (ratio 3). The page is
asked, before its own scripts run, to note each bringing up to date
(window.blackjackReaderTableTimes, which the game fills when it is there);
each hand is played by a reader's clicks on the table's elements ("Ficha de
1", "Repartir", "Parar", "Continuar"), as a double tap or browse mode's Enter
sends them. Printed: how many updates, their median, 95th percentile and
slowest, and the number of the page's elements at the end.
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from cdp import Session  # noqa: E402

SERVE = os.path.join(HERE, "..", "..", "web", "serve.py")

PROBE = "window.blackjackReaderTableTimes = [];"

# A reader's click on the element of that name, if there is one that is not
# turned off; true when it was clicked.
CLICK = r"""
((name) => {
    const root = document.getElementById('bj-reader-table');
    if (!root)
        return false;
    for (const element of root.querySelectorAll('*')) {
        const said = (element.getAttribute('aria-label') || element.textContent || '').trim();
        if (said === name && element.getAttribute('aria-disabled') !== 'true'
                && element.matches('button, [role=button]')) {
            element.click();
            return true;
        }
    }
    return false;
})
"""


def play(page, hands):
    for _ in range(hands):
        for name in ("Ficha de 1", "Repartir", "Parar", "Continuar"):
            deadline = time.monotonic() + 5
            while not page.evaluate(f"{CLICK}({name!r})"):
                if time.monotonic() > deadline:
                    break
                time.sleep(0.05)
            # The game's own moves (the dealer's cards) come in its ticks.
            time.sleep(0.3)


def report(label, times, elements):
    times = sorted(times)
    if not times:
        print(f"{label}: no update was noted (a game without its table for readers?)")
        return
    p95 = times[min(len(times) - 1, int(round(0.95 * (len(times) - 1))))]
    print(f"{label}: {len(times)} updates, median {statistics.median(times):.2f} ms, "
          f"95th percentile {p95:.2f} ms, slowest {times[-1]:.2f} ms, "
          f"{elements} elements at the end", flush=True)


def main():
    parser = argparse.ArgumentParser(description="The cost of the page's table for readers.")
    parser.add_argument("dist", help="the page's folder (build/web/dist)")
    parser.add_argument("--hands", type=int, default=20, help="hands at each screen")
    parser.add_argument("--work", help="a folder for the browser's profile and logs")
    options = parser.parse_args()
    work = options.work or tempfile.mkdtemp(prefix="blackjack-web-bench-")
    with Session(work) as session:
        server = session.serve(options.dist, SERVE)
        for width, height, ratio, label in ((1280, 800, 1, "1280×800"),
                                            (390, 844, 3, "390×844 at ratio 3")):
            page = session.browser().page()
            page.send("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
            page.set_viewport(width, height, ratio)
            page.navigate(server.url, timeout=180)
            page.wait_for("!!document.getElementById('bj-reader-table')", 180,
                          what="the table for readers")
            started = page.evaluate("window.blackjackReaderTableTimes.length")
            play(page, options.hands)
            times = page.evaluate("window.blackjackReaderTableTimes")
            elements = page.evaluate(
                "document.getElementById('bj-reader-table').querySelectorAll('*').length")
            report(f"{label}, the start", times[:started], elements)
            report(f"{label}, {options.hands} hands", times[started:], elements)
    return 0


if __name__ == "__main__":
    sys.exit(main())
