#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page as an installable app, as Chromium reads it:

    manifest.py --page <dist folder> --serve <serve.py> --work <folder>

1. The manifest: the game's name, a start address and scope inside the
   folder, shown standalone, in the felt's green (#008000, the table's
   colour) for its background and theme, icons of 192 and 512 pixels for
   any use and as maskable ones, PNG files, each present and of the size it
   claims (read from the file and decoded by Chromium); a maskable icon is
   opaque to its corners, since a launcher cuts it to its own shape.
2. The page names the manifest and the same theme colour, and its own icons
   are of the sizes they claim.
3. Chromium parses the manifest without a complaint and finds the page
   installable once its service worker runs.
Exits 0 when every check passed, 1 otherwise.
"""

import json
import os
import sys

import png
from cdp import Checks, Failure, Session, note
from game import arguments

GREEN = "#008000"


def check_file_icon(checks, folder, icon, purpose):
    name = icon.get("src", "")
    path = os.path.join(folder, name)
    if not checks.check(os.path.isfile(path), f"the {purpose} icon {name} is not in the folder"):
        return
    with open(path, "rb") as data:
        content = data.read()
    try:
        width, height, _, colour = png.header(content)
    except ValueError:
        checks.fail(f"{name} is not a PNG file")
        return
    checks.check(icon.get("sizes") == f"{width}x{height}",
                 f"{name} is {width}×{height} pixels but the manifest says {icon.get('sizes')}")
    checks.check(icon.get("type") == "image/png", f"{name} is typed {icon.get('type')}")
    if purpose == "maskable":
        alpha = png.read(content).alpha
        checks.check(alpha is None or min(alpha) == 255,
                     f"the maskable icon {name} has transparent pixels "
                     f"(alpha down to {alpha and min(alpha)})")


def main():
    options = arguments(__doc__)
    checks = Checks("The app manifest and icons")
    folder = options.page
    try:
        with open(os.path.join(folder, "manifest.webmanifest"), encoding="utf-8") as text:
            manifest = json.load(text)
    except (OSError, ValueError) as error:
        checks.fail(f"no readable manifest.webmanifest: {error}")
        return checks.finish()

    # 1. What it says, and its icons as files.
    checks.check(manifest.get("name") == "Black Jack", f"name {manifest.get('name')!r}")
    checks.check(manifest.get("short_name") == "Black Jack",
                 f"short_name {manifest.get('short_name')!r}")
    checks.check(manifest.get("display") == "standalone", f"display {manifest.get('display')!r}")
    for field in ("background_color", "theme_color"):
        checks.check(str(manifest.get(field, "")).lower() == GREEN,
                     f"{field} {manifest.get(field)!r}, not the felt's {GREEN}")
    for field in ("start_url", "scope"):
        value = manifest.get(field, "")
        checks.check(value.startswith("./") or value == ".",
                     f"{field} {value!r} is not inside the game's folder")
    icons = manifest.get("icons", [])
    for purpose in ("any", "maskable"):
        chosen = [icon for icon in icons if purpose in icon.get("purpose", "any").split()]
        sizes = sorted(icon.get("sizes", "") for icon in chosen)
        for wanted in ("192x192", "512x512"):
            checks.check(wanted in sizes,
                         f"no {purpose} icon of {wanted} in the manifest (it has {sizes})")
        for icon in chosen:
            check_file_icon(checks, folder, icon, purpose)

    with Session(options.work) as session:
        server = session.serve(folder, options.serve)
        page = session.browser().page()
        try:
            page.navigate(server.url)
            # 2. The page. It names its manifest once the newest version of
            # the game is in charge (loader.js), not at once.
            page.wait_for("document.querySelector('link[rel=manifest]') !== null", 60,
                          what="the page never names its manifest")
            links = page.evaluate(
                "({manifest: document.querySelector('link[rel=manifest]')"
                "?.getAttribute('href') ?? null,"
                " theme: document.querySelector('meta[name=theme-color]')?.content ?? null,"
                " icons: Array.from(document.querySelectorAll('link[rel~=icon],"
                " link[rel=apple-touch-icon]'), l => [l.getAttribute('href'),"
                " l.getAttribute('sizes')])})")
            checks.check(links["manifest"] == "manifest.webmanifest",
                         f"the page names the manifest {links['manifest']!r}")
            checks.check((links["theme"] or "").lower() == GREEN,
                         f"the page's theme colour is {links['theme']!r}")
            # Every icon the manifest and the page name, decoded by the browser.
            named = {icon["src"]: icon["sizes"] for icon in icons}
            named.update({href: sizes for href, sizes in links["icons"] if sizes})
            for src, sizes in sorted(named.items()):
                decoded = page.evaluate(
                    f"fetch({json.dumps(src)}).then(async r => [r.status,"
                    " r.headers.get('Content-Type'),"
                    " await createImageBitmap(await r.blob())"
                    ".then(b => `${b.width}x${b.height}`)])",
                    await_promise=True)
                checks.check(decoded[0] == 200 and decoded[1] == "image/png"
                             and decoded[2] == sizes,
                             f"{src}: Chromium gets {decoded} (status, type, size), not a "
                             f"{sizes} PNG")

            # 3. Chromium's own reading.
            page.service_worker_ready()
            read = page.send("Page.getAppManifest")
            checks.check(read.get("url") == server.url + "manifest.webmanifest",
                         f"Chromium reads the manifest from {read.get('url')!r}")
            checks.check(not read.get("errors"),
                         f"Chromium finds faults in the manifest: {read.get('errors')}")
            installable = page.send("Page.getInstallabilityErrors")
            errors = installable.get("installabilityErrors", [])
            checks.check(not errors, "Chromium does not find the page installable: "
                                     f"{[e.get('errorId') for e in errors]}")
            note(f"Chromium read the manifest: {len(read.get('data', ''))} characters, "
                 f"{len(read.get('errors', []))} faults, installability errors "
                 f"{[e.get('errorId') for e in errors]}")
        except Failure as failure:
            checks.fail(str(failure))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
