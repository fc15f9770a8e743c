#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How fast the browser game shows its table, and what a player downloads.
A benchmark, not a test: it prints figures and judges nothing.

    /usr/bin/python3 bench/web/first_frame.py build/web/dist [--runs 10] [--work DIR]

(build/web/dist is what scripts/build-web.sh writes; web/serve.py serves it.)
Run it with nothing else busy on the machine: the figures are wall-clock
times in one headless Chromium (Debian's, WebGL drawn in software).

1. First frame: from the start of the navigation to the first animation
   frame after the game has told the page it started (blackjackPage.started(),
   which it calls once the table is shown), as the page's own clock measures
   it (performance.now(), whose zero is the navigation's start).
   - cold: the browser's cache off and no service worker, in a browser that
     is already running (as a player's is when they open a link): everything
     downloaded and compiled anew;
   - cold, first page of a browser just started: the same in a fresh profile
     each time, which adds what the browser itself starts on the first page
     (its GPU process, WebGL drawn in software here);
   - warm: one profile, after a first visit that lets the service worker take
     the game's files; each load is answered by the worker (and may use
     what the browser keeps of compiled code, as a returning player's does).
   At least 10 loads of each; the median, the fastest and the slowest; and
   where each kind of load spends its time (medians): the program
   downloaded and compiled, instantiated, Qt's start up to the table shown,
   and the frame drawn.
2. The bytes of each file of the folder: as served (web/serve.py sends them
   as they are), and compressed by gzip -9 and by brotli -q 11, as a server
   that compresses would send them; and what a cold load transferred.
3. The program's memory: the WebAssembly memory's size at the first frame
   (read from the module's memory as the page instantiates it).
"""

import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from cdp import Failure, Session  # noqa: E402

SERVE = os.path.join(HERE, "..", "..", "web", "serve.py")

# Set before the page's own scripts run: notes when the game starts and the
# frame after it, and keeps the program's memory as the page instantiates it.
PROBE = r"""
(() => {
    // When the program has arrived and is compiled (the page compiles it as
    // it downloads), and when it is instantiated, to split the first frame.
    for (const name of ['compile', 'compileStreaming']) {
        const original = WebAssembly[name];
        if (typeof original !== 'function')
            continue;
        WebAssembly[name] = function () {
            const compiled = original.apply(this, arguments);
            compiled.then(() => { window.blackjackBenchCompiled = performance.now(); });
            return compiled;
        };
    }
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = function (source, imports) {
        const made = instantiate.apply(this, arguments);
        made.then((result) => {
            window.blackjackBenchInstantiated = performance.now();
            // An optimised build gives its exports short names: the memory
            // is the export (or import) that is one.
            const isMemory = (value) => value instanceof WebAssembly.Memory;
            const instance = result.instance || result;
            const imported = Object.values(imports || {}).flatMap((m) => Object.values(m));
            window.blackjackBenchMemory = Object.values(instance.exports).find(isMemory) ||
                imported.find(isMemory) || null;
        });
        return made;
    };
    new MutationObserver((changes, observer) => {
        if (document.body && document.body.dataset.state === 'playing') {
            observer.disconnect();
            window.blackjackBenchStarted = performance.now();
            requestAnimationFrame(() => {
                window.blackjackBenchFrame = performance.now();
                const memory = window.blackjackBenchMemory;
                window.blackjackBenchBytes = memory ? memory.buffer.byteLength : null;
            });
        }
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-state'] });
})();
"""


def probe(page):
    page.send("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
    page.send("Network.enable")
    return page


def load(page, url):
    since = page.mark()
    page.navigate(url, timeout=180)
    frame = page.wait_for("window.blackjackBenchFrame", 180, what="the game's first frame")
    started = page.evaluate("window.blackjackBenchStarted")
    memory = page.evaluate("window.blackjackBenchBytes")
    transferred = sum(event.get("encodedDataLength", 0)
                      for event in page.events_since("Network.loadingFinished", since))
    # The load's moments: program compiled, instantiated, table shown, first frame.
    moments = (page.evaluate("window.blackjackBenchCompiled || 0"),
               page.evaluate("window.blackjackBenchInstantiated || 0"), started, frame)
    return moments, memory, transferred


def split(moments):
    """Where a kind of load spends its time, as medians of each step."""
    steps = [("downloaded and compiled", 0, None), ("instantiated", 1, 0),
             ("Qt started and showed the table", 2, 1), ("first frame drawn", 3, 2)]
    parts = []
    for label, end, begin in steps:
        lengths = [m[end] - (m[begin] if begin is not None else 0) for m in moments]
        parts.append(f"{label} {statistics.median(lengths):.0f} ms")
    return ", ".join(parts)


def spread(times):
    return (f"median {statistics.median(times):7.0f} ms   fastest {min(times):7.0f} ms   "
            f"slowest {max(times):7.0f} ms   (n={len(times)})")


def main():
    parser = argparse.ArgumentParser(description="First frame and size of the browser game.")
    parser.add_argument("dist", help="the page's folder (build/web/dist)")
    parser.add_argument("--runs", type=int, default=10, help="loads of each kind (at least 10)")
    parser.add_argument("--work", help="a folder for the browser's profiles and logs")
    options = parser.parse_args()
    runs = max(10, options.runs)
    work = options.work or tempfile.mkdtemp(prefix="blackjack-web-bench-")

    print("=== Files of", os.path.abspath(options.dist))
    print(f"{'file':34} {'as served':>12} {'gzip -9':>12} {'brotli':>12}")
    totals = [0, 0, 0]
    brotli = shutil.which("brotli")
    for name in sorted(os.listdir(options.dist)):
        path = os.path.join(options.dist, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as data:
            content = data.read()
        sizes = [len(content), len(gzip.compress(content, 9, mtime=0))]
        if brotli:
            sizes.append(len(subprocess.run([brotli, "-c", "-q", "11", path],
                                            capture_output=True, check=True).stdout))
        else:
            sizes.append(0)
        totals = [t + s for t, s in zip(totals, sizes)]
        print(f"{name:34} {sizes[0]:12,} {sizes[1]:12,} {sizes[2]:12,}")
    print(f"{'all files':34} {totals[0]:12,} {totals[1]:12,} {totals[2]:12,}")

    # Each kind's loads, as their moments (see load()).
    cold, fresh, warm, memories, transferred = [], [], [], [], []

    def cold_load(page, run, loads, kind):
        page.send("Network.setCacheDisabled", cacheDisabled=True)
        page.send("Network.setBypassServiceWorker", bypass=True)
        moments, memory, sent = load(page, server.url)
        _, _, started, frame = moments
        loads.append(moments)
        memories.append(memory)
        transferred.append(sent)
        print(f"{kind} {run + 1:2}: first frame at {frame:6.0f} ms "
              f"(game started at {started:6.0f} ms), {sent:,} bytes transferred", flush=True)

    with Session(work) as session:
        server = session.serve(options.dist, SERVE)
        try:
            # A running browser, with WebGL up (one page of its own first,
            # not timed). Each load in a new context of its own: a new
            # renderer, which has compiled nothing of the game yet.
            browser = session.browser()
            first = browser.page()
            first.evaluate("document.createElement('canvas').getContext('webgl') !== null")
            for run in range(runs):
                context = browser.connection.send("Target.createBrowserContext")
                context = context["browserContextId"]
                target = browser.connection.send(
                    "Target.createTarget",
                    {"url": "about:blank", "browserContextId": context})["targetId"]
                cold_load(probe(browser.attach(target)), run, cold, "cold load")
                browser.connection.send("Target.closeTarget", {"targetId": target})
                browser.connection.send("Target.disposeBrowserContext",
                                        {"browserContextId": context})
            for run in range(runs):
                cold_load(probe(session.browser().page()), run, fresh, "cold load, new browser")

            page = probe(session.browser().page())
            load(page, server.url)
            page.service_worker_ready(timeout=120)
            page.wait_for("navigator.serviceWorker.controller !== null", 60,
                          what="the service worker taking the page")
            for run in range(runs):
                moments, _, _ = load(page, server.url)
                _, _, started, frame = moments
                warm.append(moments)
                print(f"warm load {run + 1:2}: first frame at {frame:6.0f} ms "
                      f"(game started at {started:6.0f} ms)", flush=True)
        except Failure as failure:
            print(f"the benchmark could not go on: {failure}", file=sys.stderr)
            return 1

    print("=== First frame after navigation")
    print(f"cold (no cache, no service worker): {spread([m[-1] for m in cold])}")
    print(f"cold, first page of a new browser:  {spread([m[-1] for m in fresh])}")
    print(f"warm (kept by the service worker):  {spread([m[-1] for m in warm])}")
    print("Where the time goes (medians, each step from the end of the one before):")
    for label, loads in (("cold", cold), ("cold, new browser", fresh), ("warm", warm)):
        print(f"  {label}: {split(loads)}")
    print(f"bytes a cold load transferred: {statistics.median(transferred):,.0f}")
    known = [m for m in memories if m]
    if known:
        print(f"WebAssembly memory at the first frame: {statistics.median(known) / 2**20:.1f} MiB")
    else:
        print("WebAssembly memory at the first frame: not reachable from the page")
    return 0


if __name__ == "__main__":
    sys.exit(main())
