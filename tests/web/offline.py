#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game offline after one visit, in headless Chromium:

    offline.py --page <folder> --serve <serve.py> --work <folder>

The first visit lets the service worker take the game's files and control
the page. Then the network is cut for real (the server is stopped, and the
page is put offline): an address the worker does not keep no longer loads,
the game's page loads again with every one of its files answered by the
worker, and hand 1 of the scripted table is played by mouse clicks with the
news it should have. Exits 0 when every check passed, 1 otherwise.
"""

import sys

from cdp import Checks, Failure, Session, note
from game import Game, Reader, arguments, report_news
from play_hands import play, POINTER_HANDS


def main():
    options = arguments(__doc__)
    checks = Checks("The game offline")
    with Session(options.work) as session:
        server = session.serve(options.page, options.serve)
        page = session.browser().page()
        page.set_viewport(1280, 800, 1)
        game = Game(page)
        try:
            game.open(server.url, "hands")
            worker = page.service_worker_ready()
            checks.check(worker == server.url + "service-worker.js",
                         f"the active service worker is {worker!r}, not the game's")
            page.wait_for("navigator.serviceWorker.controller !== null", 30,
                          what="the service worker never took control of the page")
            address = server.url + "?table=hands"

            server.stop()
            page.set_offline(True)
            # The network is cut: what the worker does not keep fails.
            try:
                page.navigate(server.url + "SHA256SUMS")
                reached = page.evaluate("document.contentType === 'text/plain'")
            except Failure:
                reached = False
            checks.check(not reached, "with the network cut, a file the service worker does not "
                                      "keep still loads: the test does not cut the network")

            since = page.mark()
            game.open(address.split("?")[0], "hands")
            answered = {}
            for response in page.events_since("Network.responseReceived", since):
                url = response["response"]["url"].split("?")[0]
                if url.startswith(server.url):
                    answered[url[len(server.url):] or "index.html"] = \
                        response["response"].get("fromServiceWorker", False)
            note(f"offline, the page's files and whether the service worker answered: {answered}")
            for name in ("index.html", "loader.js"):
                checks.check(answered.get(name) is True,
                             f"offline, {name} was not answered by the service worker "
                             f"({answered.get(name, 'not asked for')})")
            checks.check(any(name.endswith(".wasm") and kept for name, kept in answered.items()),
                         "offline, the program (.wasm) was not answered by the service worker")
            reader = Reader(page)
            play(game, reader, checks, POINTER_HANDS[:1], "mouse")
            report_news(reader)
        except Failure as failure:
            checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
