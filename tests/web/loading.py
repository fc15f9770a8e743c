#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How the page starts the game, in headless Chromium:

    loading.py --page <folder> --serve <serve.py> --work <folder>

1. The table's WebGL context, on a desktop window and on a phone at device
   pixel ratio 3: the page makes it on the game's canvas while the program
   downloads, and Qt draws with that same context. Every context the canvas
   hands out is that one, Qt asks for it with the type and attributes the
   page made it with (else Qt would draw with attributes it did not ask
   for), and the page sized the canvas as Qt sizes it (else the context is
   resized at once, which is slow).
2. A browser that cannot run the game: without WebGL, and without
   WebAssembly. The page says which is missing, in Spanish, the program
   never starts, and nothing of it is downloaded in full (without WebGL
   the download that began stops; without WebAssembly none begins).
Exits 0 when every check passed, 1 otherwise.
"""

import sys

from cdp import Checks, Failure, Session, note
from game import Game, arguments

# Records each context the game's canvas is asked for: the type, the
# attributes asked for, whether it is the canvas's first context, and the
# canvas's size then.
RECORD_CONTEXTS = r"""
(() => {
    const calls = [];
    window.blackjackTestContexts = calls;
    const standard = ['alpha', 'depth', 'stencil', 'antialias', 'premultipliedAlpha',
                      'preserveDrawingBuffer', 'powerPreference', 'failIfMajorPerformanceCaveat'];
    const original = HTMLCanvasElement.prototype.getContext;
    let first = null;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
        const context = original.apply(this, arguments);
        if (this.id === 'qtcanvas') {
            const asked = {};
            for (const name of standard) {
                if (attributes && name in attributes)
                    asked[name] = attributes[name];
            }
            if (context && !first)
                first = context;
            calls.push({ type, asked, same: context !== null && context === first,
                         width: this.width, height: this.height });
        }
        return context;
    };
})();
"""

WITHOUT_WEBGL = r"""
(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type) {
        return /webgl/.test(String(type)) ? null : original.apply(this, arguments);
    };
})();
"""

WITHOUT_WEBASSEMBLY = "delete globalThis.WebAssembly;"

VIEWPORTS = [
    # name, width, height, device pixel ratio, a phone
    ("desktop", 1280, 800, 1, False),
    ("phone", 390, 844, 3, True),
]

MISSING = [
    # what is missing, the probe that takes it away, whether the program's
    # download may begin (it does while the page makes the WebGL context)
    ("WebGL", WITHOUT_WEBGL, True),
    ("WebAssembly", WITHOUT_WEBASSEMBLY, False),
]


def check_table_context(session, url, checks, name, width, height, ratio, phone):
    page = session.browser().page()
    page.set_viewport(width, height, ratio, mobile=phone, touch=phone)
    page.send("Page.addScriptToEvaluateOnNewDocument", source=RECORD_CONTEXTS)
    Game(page).open(url)
    calls = page.evaluate("window.blackjackTestContexts")
    note(f"{name}: the canvas's contexts as asked for: {calls}")
    if not checks.check(len(calls) >= 2, f"{name}: the canvas was asked for {len(calls)} "
                                          "context(s), not one by the page and one by Qt"):
        return
    made, qt = calls[0], calls[1]
    checks.check(made["type"] == "webgl" and made["same"],
                 f"{name}: the page did not make a WebGL context on the canvas ({made})")
    checks.check(all(call["same"] for call in calls),
                 f"{name}: the canvas handed out another context than the page's: {calls}")
    checks.check(qt["type"] == made["type"],
                 f"{name}: Qt asked for a {qt['type']} context, the page made {made['type']}")
    checks.check(qt["asked"] == made["asked"],
                 f"{name}: Qt asked for a context with {qt['asked']}, but the page made it "
                 f"with {made['asked']}")
    checks.check((qt["width"], qt["height"]) == (made["width"], made["height"]),
                 f"{name}: the page made the context on a canvas of {made['width']}×"
                 f"{made['height']} pixels, and Qt made it {qt['width']}×{qt['height']}")


def check_missing(session, url, checks, missing, probe, downloads):
    page = session.browser().page()
    page.set_viewport(1280, 800, 1)
    page.send("Network.enable")
    page.send("Page.addScriptToEvaluateOnNewDocument", source=probe)
    since = page.mark()
    page.navigate(url)
    page.wait_for("document.body.dataset.state !== 'loading'", 30,
                  what=f"without {missing}, the page never left its loading panel")
    shown = page.evaluate("[document.body.dataset.state, "
                          "document.getElementById('unsupported-reason').textContent]")
    checks.check(shown == ["unsupported",
                           f"Este navegador no puede abrir Black Jack: le falta {missing}."],
                 f"without {missing}, the page shows {shown}")

    # The program's files: requested (by the time the page shows its answer)
    # and how each request ended.
    program = {}
    for request in page.events_since("Network.requestWillBeSent", since):
        address = request["request"]["url"].split("?")[0]
        # The page's own scripts are not the program.
        if address.endswith(".wasm") or (address.endswith(".js") and not address.endswith(
                ("/loader.js", "/table_context.js"))):
            program[request["requestId"]] = address.rsplit("/", 1)[-1]

    def ends():
        found = {}
        for kind in ("Network.loadingFinished", "Network.loadingFailed"):
            for event in page.events_since(kind, since):
                if event["requestId"] in program:
                    found[event["requestId"]] = kind.split(".")[1]
        return found

    try:
        page.wait_until(lambda: len(ends()) == len(program), 30,
                        what=f"without {missing}, the program's downloads ending",
                        describe=lambda: f"{program}, ended: {ends()}")
    except Failure as failure:
        checks.fail(str(failure))
    ended = {program[request]: how for request, how in ends().items()}
    note(f"without {missing}, the program's downloads and how they ended: {ended}")
    if not downloads:
        checks.check(not program, f"without {missing}, the page downloaded {ended}")
    checks.check(all(how == "loadingFailed" for how in ended.values()),
                 f"without {missing}, the program was downloaded in full: {ended}")
    checks.check(page.evaluate("typeof window.createQtAppInstance") == "undefined",
                 f"without {missing}, the program's script was run")


def main():
    options = arguments(__doc__)
    checks = Checks("How the page starts the game")
    with Session(options.work) as session:
        server = session.serve(options.page, options.serve)
        for name, width, height, ratio, phone in VIEWPORTS:
            try:
                check_table_context(session, server.url, checks, name, width, height, ratio,
                                    phone)
            except Failure as failure:
                checks.fail(f"{name}: {failure}")
        for missing, probe, downloads in MISSING:
            try:
                check_missing(session, server.url, checks, missing, probe, downloads)
            except Failure as failure:
                checks.fail(f"without {missing}: {failure}")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
