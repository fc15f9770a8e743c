#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a reload costs a player: how long the browser game takes to show
its table again when the page is reloaded in the middle of a hand, the kept
game taken up, against a reload with nothing kept. A benchmark, not a test:
it prints figures and judges nothing.

    /usr/bin/python3 bench/web/reload.py build/web/dist [--runs 10] [--work DIR]

(build/web/dist is what scripts/build-web.sh writes.) Run it with nothing
else busy on the machine: wall-clock times in one headless Chromium
(Debian's, WebGL drawn in software), the game's files kept by its service
worker after a first visit, as a returning player's are.

Each reload is timed as bench/web/first_frame.py times a load: from the
start of the navigation to the first animation frame after the game has told
the page it started, by the page's own clock.
  - kept: a hand dealt by keys (a chip, "Repartir"), then the page reloaded;
    the table comes back with that hand;
  - nothing kept: the tab's storage cleared before the reload; a new game.
Also prints the size of what the tab keeps.
"""

import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from cdp import Failure, Session  # noqa: E402
from first_frame import SERVE, load, probe, spread  # noqa: E402

KEPT = "sessionStorage.getItem('blackjack ' + location.pathname + location.search)"


def reload(page):
    page.reload(timeout=180)
    return page.wait_for("window.blackjackBenchFrame", 180, what="the game's first frame")


def deal_by_keys(page):
    """A chip of 1 and "Repartir", from the focus the game starts with
    ("Tu dinero"): Tab to the bet, to the chip of 1, Space; Tab past the
    other four chips to "Repartir", Enter."""
    for key in ("Tab", "Tab", "Space", "Tab", "Tab", "Tab", "Tab", "Tab", "Enter"):
        page.key(key)
    page.wait_for(f"JSON.parse({KEPT} || '{{}}').phase === 'playing'", 30,
                  what="the hand dealt and kept")


def main():
    parser = argparse.ArgumentParser(description="What a reload of the browser game costs.")
    parser.add_argument("dist", help="the page's folder (build/web/dist)")
    parser.add_argument("--runs", type=int, default=10, help="reloads of each kind (at least 10)")
    parser.add_argument("--work", help="a folder for the browser's profile and logs")
    options = parser.parse_args()
    runs = max(10, options.runs)
    work = options.work or tempfile.mkdtemp(prefix="blackjack-web-reload-")
    kept_times, fresh_times, sizes = [], [], []
    with Session(work) as session:
        server = session.serve(options.dist, SERVE)
        try:
            page = probe(session.browser().page())
            page.set_viewport(1280, 800, 1)
            load(page, server.url)
            page.service_worker_ready(timeout=120)
            page.wait_for("navigator.serviceWorker.controller !== null", 60,
                          what="the service worker taking the page")
            for run in range(runs):
                deal_by_keys(page)
                sizes.append(len(page.evaluate(KEPT)))
                kept_times.append(reload(page))
                taken = page.evaluate(f"JSON.parse({KEPT}).phase")
                page.evaluate("sessionStorage.clear()")
                fresh_times.append(reload(page))
                print(f"reload {run + 1:2}: kept hand ({taken}) {kept_times[-1]:6.0f} ms, "
                      f"nothing kept {fresh_times[-1]:6.0f} ms", flush=True)
        except Failure as failure:
            print(f"the benchmark could not go on: {failure}", file=sys.stderr)
            return 1
    print("=== First frame after a reload")
    print(f"a hand kept and taken up: {spread(kept_times)}")
    print(f"nothing kept (a new game): {spread(fresh_times)}")
    print(f"what the tab keeps: {min(sizes)} to {max(sizes)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
