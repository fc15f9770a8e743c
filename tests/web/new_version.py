#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A new version of the page replaces the kept one as a whole, in headless
Chromium:

    new_version.py --page <folder> --serve <serve.py> --work <folder>
                   --make-dist <web/make_dist.sh> --painter <painter>
                   --program <folder/name of the .js and .wasm> --version <version>

The site first holds the page as built (the first version). A player visits
it and its service worker keeps the game. A second version is made as a
release is (make_dist.sh), its program script differing from the first's,
and put in place of the first on the site. Then:
1. the next visit still plays the first version, every file of it, while
   the browser fetches the second in the background;
2. the visit after that plays the second version, every file of it, with
   the first's files no longer kept.
"Every file of it": the page's script, program script and program, as the
page gets them, have the sums that version's SHA256SUMS gives; never a
program script of one version with the program of the other.
Exits 0 when every check passed, 1 otherwise.
"""

import json
import os
import shutil
import subprocess
import sys

from cdp import Checks, Failure, Session, note
from game import Game, arguments

# What the page is served under: the files whose versions must not mix.
CHECKED = ("loader.js", "{program}.js", "{program}.wasm")

# The sums of files as the page gets them (through its service worker).
SUMS_IN_PAGE = """
(async (names) => {
    const sums = {};
    for (const name of names) {
        const bytes = await (await fetch(name)).arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        sums[name] = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
    }
    return JSON.stringify(sums);
})(%s)
"""


def read_sums(folder):
    sums = {}
    with open(os.path.join(folder, "SHA256SUMS"), encoding="utf-8") as listing:
        for line in listing:
            digest, name = line.split(maxsplit=1)
            sums[name.strip().lstrip("*")] = digest
    return sums


def put_in_place(version, site):
    """The site's files replaced by those of another version, as an
    administrator copies a release over the old one."""
    for name in os.listdir(site):
        os.remove(os.path.join(site, name))
    for name in os.listdir(version):
        shutil.copy2(os.path.join(version, name), os.path.join(site, name))


def make_second_version(options, work):
    """The game with a program script that differs from the first's, made
    into a page as every release is."""
    program = os.path.basename(options.program)
    source = os.path.join(work, "second-program")
    os.makedirs(source, exist_ok=True)
    with open(options.program + ".js", "rb") as first:
        script = first.read()
    with open(os.path.join(source, program + ".js"), "wb") as second:
        second.write(script + b"\n// The next version.\n")
    shutil.copy2(options.program + ".wasm", os.path.join(source, program + ".wasm"))
    folder = os.path.join(work, "second-version")
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([options.make_dist, os.path.join(source, program + ".js"),
                    os.path.join(source, program + ".wasm"), options.painter, options.version,
                    folder, program], check=True, stdout=subprocess.DEVNULL)
    return folder


def files_played(page, program):
    names = [name.format(program=program) for name in CHECKED]
    return json.loads(page.evaluate(SUMS_IN_PAGE % json.dumps(names), await_promise=True,
                                    timeout=60))


def check_version(checks, played, sums, which, moment):
    for name, digest in sorted(played.items()):
        checks.check(digest == sums.get(name),
                     f"{moment}: the page got {name} with the sum {digest[:12]}…, which is not "
                     f"the {which} version's {sums.get(name, 'missing')[:12]}…")


def main():
    options = arguments(__doc__, (["--make-dist"], {"required": True}),
                        (["--painter"], {"required": True}),
                        (["--program"], {"required": True}),
                        (["--version"], {"required": True}))
    checks = Checks("A new version of the page")
    work = os.path.abspath(options.work)
    program = os.path.basename(options.program)
    site = os.path.join(work, "site")
    shutil.rmtree(site, ignore_errors=True)
    shutil.copytree(options.page, site)
    first = read_sums(options.page)
    second_folder = make_second_version(options, work)
    second = read_sums(second_folder)
    script = f"{program}.js"
    checks.check(first.get(script) != second.get(script),
                 "the second version's program script is the first's: the test proves nothing")
    checks.check(first.get("service-worker.js") != second.get("service-worker.js"),
                 "the second version's service worker is the first's: browsers would not "
                 "fetch the second version")

    with Session(work) as session:
        server = session.serve(site, options.serve)
        page = session.browser().page()
        page.set_viewport(1280, 800, 1)
        game = Game(page)
        registration = ("navigator.serviceWorker.getRegistration()"
                        ".then(r => r ? {active: !!r.active, waiting: !!r.waiting,"
                        " installing: !!r.installing} : null)")
        try:
            game.open(server.url, "hands")
            page.service_worker_ready()
            page.wait_for("navigator.serviceWorker.controller !== null", 30,
                          what="the service worker never took control of the page")
            check_version(checks, files_played(page, program), first, "first",
                          "the first visit")

            put_in_place(second_folder, site)
            game.open(server.url, "hands")
            check_version(checks, files_played(page, program), first, "first",
                          "the visit after the update")
            # The browser fetches the second version meanwhile.
            page.wait_until(
                lambda: (page.evaluate(registration, await_promise=True) or {}).get("waiting"),
                120, what="the second version waiting to take over",
                describe=lambda: page.evaluate(registration, await_promise=True))

            game.open(server.url, "hands")
            check_version(checks, files_played(page, program), second, "second",
                          "the visit after that")
            kept = json.loads(page.evaluate("caches.keys().then(keys => JSON.stringify(keys))",
                                            await_promise=True))
            note(f"kept after the second version took over: {kept}")
            state = page.evaluate(registration, await_promise=True)
            checks.check(state and state["active"] and not state["waiting"],
                         f"after the second version took over, the worker is {state}")
            checks.check(len(kept) == 1,
                         f"the browser keeps other than one version of the game: {kept}")
        except Failure as failure:
            checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
