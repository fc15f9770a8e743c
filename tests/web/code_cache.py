#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A returning player's Chromium reuses the program it compiled before:

    code_cache.py --page <folder> --serve <serve.py> --work <folder>

Chromium keeps what V8 compiled of a WebAssembly program beside the file it
came from (for a file the service worker answers from its cache, beside the
worker's copy), and only for a response the browser fetched itself, handed
whole to WebAssembly.compileStreaming: a response the page makes of the
bytes (to count them, say) is never kept. V8 offers its code for keeping
once it has optimised part of the program, which the game's start alone
does not reach on its own: the browser is run with a lower threshold for
optimising (--wasm-tiering-budget), as if the player had played for long.

A first visit lets the service worker take the game's files; a second
visit, in a new tab answered by the worker, compiles the program, and the
browser must then keep the compiled code beside the worker's copy of the
program; a third visit, in another new tab, must take the compiled program
from there (V8's trace event "wasm.Deserialize") and play hand 1 of the
scripted table by mouse clicks with the news it should have.
Exits 0 when every check passed, 1 otherwise.
"""

import glob
import os
import sys

from cdp import Checks, Failure, Session, note, poll
from game import Game, Reader, arguments, report_news
from play_hands import play, POINTER_HANDS

# Few enough "bytes executed" for V8 to optimise what the game's start runs
# most (the default is over a hundred times more).
TIERING_BUDGET = 100000


def kept_code(profile):
    """The largest piece of data Chromium keeps beside an entry of the
    service worker's cache (the second stream of an entry's file): the
    compiled program once it is kept."""
    sizes = [os.path.getsize(path) for path in
             glob.glob(os.path.join(profile, "Default", "Service Worker", "CacheStorage",
                                    "*", "*", "*_1"))]
    return max(sizes, default=0)


def visit(browser, url, trace=False):
    """The page in a new tab (a new renderer, which has compiled nothing of
    the game), and the names of V8's WebAssembly trace events meanwhile."""
    connection = browser.connection
    target = connection.send("Target.createTarget", {"url": "about:blank"})["targetId"]
    page = browser.attach(target)
    page.set_viewport(1280, 800, 1)
    since = connection.mark()
    if trace:
        connection.send("Tracing.start", {
            "traceConfig": {"includedCategories": ["v8.wasm"], "excludedCategories": ["*"]},
            "transferMode": "ReportEvents"})
    game = Game(page)
    game.open(url, "hands")
    events = set()
    if trace:
        connection.send("Tracing.end")
        if connection.wait_event("Tracing.tracingComplete", since=since, timeout=60) is None:
            raise Failure("Chromium never finished its trace")
        for chunk in connection.events_since("Tracing.dataCollected", since):
            events.update(event.get("name", "") for event in chunk.get("value", []))
    return page, game, target, events


def main():
    options = arguments(__doc__)
    checks = Checks("The compiled program kept for the next visit")
    with Session(options.work) as session:
        server = session.serve(options.page, options.serve)
        browser = session.browser(arguments=[f"--js-flags=--wasm-tiering-budget={TIERING_BUDGET}"])
        try:
            first = browser.page()
            first.set_viewport(1280, 800, 1)
            Game(first).open(server.url, "hands")
            first.service_worker_ready()

            page, _, target, _ = visit(browser, server.url)
            checks.check(page.evaluate("navigator.serviceWorker.controller !== null"),
                         "the second visit was not answered by the service worker")
            kept = poll(lambda: kept_code(browser.profile) > 100000, 90)
            note(f"kept beside the worker's copy of the program: {kept_code(browser.profile)} bytes")
            checks.check(kept, "the browser kept nothing of the compiled program beside the "
                               "service worker's copy of it")
            browser.connection.send("Target.closeTarget", {"targetId": target})

            page, game, _, events = visit(browser, server.url, trace=True)
            note(f"V8's WebAssembly events of the third visit: {sorted(events)}")
            checks.check("wasm.Deserialize" in events,
                         "the third visit compiled the program anew instead of taking the "
                         "compiled program the browser kept")
            reader = Reader(page)
            play(game, reader, checks, POINTER_HANDS[:1], "mouse")
            report_news(reader)
        except Failure as failure:
            checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
