# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's page in a browser with a window on a desktop of the test's own
(tests/atspi/desktop_session.sh, started by tools/orca_session.sh when Orca
listens), read and acted on as a screen reader does: through the desktop's
accessibility bus (AT-SPI), where the browser shows the page's elements.

    outside the desktop:  run_on_desktop(...) starts the page's server and
                          the desktop, with the browser on the page
                          (browser_on_desktop.sh) and a client inside it;
    inside it:            Document(pid) is the page as the bus gives it:
                          its elements by name and role, their words and
                          states, a reader's press of one (AT-SPI's action,
                          which the browser turns into the click it sends
                          for a TalkBack double tap or a desktop reader's
                          Enter in browse mode); chromium_page() is the same
                          page through Chromium's DevTools protocol.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "atspi"))


def run_on_desktop(browser, page_folder, serve_py, work, table, client, orca=False):
    """Serves the page, then runs `client` (a command) on a desktop of its
    own with `browser` open on the page's `table` (and Orca listening first,
    if asked); returns the client's exit status. The client finds the
    browser's process id in BLACKJACK_PID and Orca's log in ORCA_LOG."""
    from harness import Server  # noqa: E402 (the page tests' server)

    os.makedirs(work, exist_ok=True)
    server = Server(page_folder, serve_py, work)
    try:
        environment = dict(os.environ, BLACKJACK_BROWSER=browser,
                           BLACKJACK_PAGE_URL=f"{server.url}?table={table}",
                           BLACKJACK_PAGE_SERVER=server.url,
                           BLACKJACK_BROWSER_PROFILE=os.path.join(work, "profile"))
        wrapper = os.path.join(HERE, "browser_on_desktop.sh")
        if orca:
            command = [os.path.join(ROOT, "tools", "orca_session.sh"), wrapper, work, *client]
        else:
            command = [os.path.join(ROOT, "tests", "atspi", "desktop_session.sh"), wrapper, work,
                       *client]
            environment["BLACKJACK_START_GAME"] = "now"
        return subprocess.run(command, env=environment, check=False).returncode
    finally:
        server.stop()


def chromium_page(profile):
    """Chromium's DevTools protocol for the page it shows (a Chromium
    started by browser_on_desktop.sh with that profile)."""
    import cdp  # noqa: E402

    def port():
        try:
            with open(os.path.join(profile, "DevToolsActivePort")) as lines:
                found = lines.read().split("\n")
            return found if len(found) >= 2 and found[1] else None
        except FileNotFoundError:
            return None

    found = cdp.poll(port, cdp.DEFAULT_TIMEOUT)
    if not found:
        raise cdp.Failure("Chromium did not open its DevTools port")

    class Attached:
        pass

    browser = Attached()
    browser.connection = cdp.Connection(f"ws://127.0.0.1:{found[0].strip()}{found[1].strip()}")
    browser.connection.send("Target.setDiscoverTargets", {"discover": True})
    browser.targets = lambda kind="page": [
        info for info in browser.connection.send("Target.getTargets")["targetInfos"]
        if kind is None or info["type"] == kind]
    target = cdp.poll(lambda: [t for t in browser.targets() if t["url"].startswith("http")], 30)
    if not target:
        raise cdp.Failure("Chromium shows no page")
    session = browser.connection.send("Target.attachToTarget",
                                      {"targetId": target[0]["targetId"],
                                      "flatten": True})["sessionId"]
    return cdp.Page(browser, target[0]["targetId"], session)


class Document:
    """The page's document as the accessibility bus shows it."""

    def __init__(self, pid, timeout=90.0, replacing=None):
        """The page the browser of process `pid` shows, once it shows one
        (another than `replacing`'s, after a new page was loaded)."""
        from desktop_client import Atspi, wait_for

        self.Atspi = Atspi
        self.wait_for = wait_for
        self.pid = pid
        old = replacing.node if replacing else None
        self.node = wait_for(lambda: (lambda found: found if found is not None and
                                      found != old else None)(self._find()), timeout)
        if self.node is None:
            raise RuntimeError("the browser shows no page named Black Jack on the "
                               "accessibility bus")

    def _find(self):
        Atspi = self.Atspi
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is None or app.get_process_id() != self.pid:
                    continue
                app.clear_cache()
            except Exception:
                continue
            for node in self.walk(app):
                try:
                    if node.get_role() == Atspi.Role.DOCUMENT_WEB and \
                            "Black Jack" in (node.get_name() or ""):
                        return node
                except Exception:
                    continue
        return None

    def walk(self, node=None):
        node = node or self.node
        yield node
        try:
            count = node.get_child_count()
        except Exception:
            return
        for i in range(count):
            try:
                child = node.get_child_at_index(i)
            except Exception:
                continue
            if child is not None:
                yield from self.walk(child)

    def find(self, name, role=None):
        """The element of that name (and role name, as AT-SPI says it)."""
        self.node.clear_cache()
        for node in self.walk():
            try:
                if node.get_name() == name and (role is None or node.get_role_name() == role):
                    return node
            except Exception:
                continue
        return None

    def wait(self, name, role=None, timeout=30.0):
        return self.wait_for(lambda: self.find(name, role), timeout)

    def text(self, node):
        try:
            return self.Atspi.Text.get_text(node, 0, -1)
        except Exception:
            return None

    def amount(self, name):
        """The amount a read-only field shows ("Apuesta", "Tu dinero")."""
        node = self.find(name, "entry")
        return self.text(node) if node is not None else None

    def states(self, node):
        node.clear_cache()
        return {state.value_nick for state in node.get_state_set().get_states()}

    def press(self, node):
        """A reader's press: the element's first action, as Orca does it."""
        actions = node.get_action_iface()
        if actions is None or actions.get_n_actions() < 1:
            return False
        return actions.do_action(0)

    def news(self):
        """The pieces of the page's log of news, in order."""
        for node in self.walk():
            try:
                if node.get_role() == self.Atspi.Role.LOG:
                    return [self.text(piece) for piece in
                            (node.get_child_at_index(i) for i in range(node.get_child_count()))
                            if piece is not None]
            except Exception:
                continue
        return []

    def names(self):
        """Every name and text in the document, for secrets."""
        said = []
        for node in self.walk():
            try:
                said.append(node.get_name() or "")
                said.append(self.text(node) or "")
            except Exception:
                continue
        return said


def spoken(log, since=0):
    """What Orca said, from its debug log, utterance by utterance."""
    import re

    with open(log, encoding="utf-8", errors="replace") as record:
        text = record.read()
    return re.findall(r"SPEECH OUTPUT: '(.*)'\{", text)[since:]


def pause(seconds):
    from desktop_client import pump

    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.05)
