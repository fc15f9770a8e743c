# SPDX-License-Identifier: GPL-3.0-or-later
"""WebKitGTK, the engine of Safari, driven through WebKitWebDriver (W3C
WebDriver over HTTP) in its MiniBrowser: the WebKit driver of the page
tests (harness.py tells the interface all drivers share).

MiniBrowser has no headless mode: it runs in a window on the test's own
desktop (harness.Desktop: a virtual display, a private D-Bus session and
accessibility bus). Its window has a toolbar above the page and is at least
447 pixels wide; the page is given the size asked for by sizing the window
around it. It has no emulation of another density: a browser made with
`scale=2` runs with GDK_SCALE=2, a screen of twice the density. What a
screen reader gets is read from the accessibility bus (atspi_tree.py), as
Orca reads it.
"""

import base64
import json
import os
import socket
import urllib.error
import urllib.request

import png
from harness import DEFAULT_TIMEOUT, Failure, PageBase, ProtocolError, poll, start, stop_group

DRIVER = os.environ.get("BLACKJACK_WEBKIT_DRIVER", "/usr/bin/WebKitWebDriver")
MINIBROWSER = os.environ.get("BLACKJACK_MINIBROWSER",
                             "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")

# Keys as WebDriver names them (the keys of a US keyboard).
KEYS = {
    "Tab": "\ue004", "Enter": "\ue007", "Space": " ", "Escape": "\ue00c",
    "Backspace": "\ue003", "ArrowLeft": "\ue012", "ArrowUp": "\ue013",
    "ArrowRight": "\ue014", "ArrowDown": "\ue015", "Alt": "\ue00a", "Control": "\ue009",
    "Shift": "\ue008",
}
for _number in range(1, 13):
    KEYS[f"F{_number}"] = chr(0xE031 + _number - 1)
for _letter in "abcdefghijklmnopqrstuvwxyz":
    KEYS[_letter] = _letter
BUTTONS = {"left": 0, "middle": 1, "right": 2}


def key_actions(combination, keys=KEYS):
    """The key actions of a combination ("Shift+Tab"), with modifiers held
    around the last key as a person holds them."""
    names = combination.split("+")
    for name in names:
        if name not in keys:
            raise ValueError(f"no key {name!r}")
    *held, last = names
    actions = [{"type": "keyDown", "value": keys[name]} for name in held]
    actions += [{"type": "keyDown", "value": keys[last]}, {"type": "keyUp", "value": keys[last]}]
    actions += [{"type": "keyUp", "value": keys[name]} for name in reversed(held)]
    return actions


def mouse_actions(x, y, button=None):
    """A mouse move there, and a click of `button` if given."""
    actions = [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport",
                "duration": 0}]
    if button is not None:
        actions += [{"type": "pointerDown", "button": BUTTONS[button]},
                    {"type": "pointerUp", "button": BUTTONS[button]}]
    return [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": actions}]


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def descendants(pid):
    """A process and every process under it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo += children.get(current, [])
    return found


def forget_documents():
    """The reader's view of the page is read anew after a load."""
    import sys

    if "atspi_tree" in sys.modules:
        sys.modules["atspi_tree"].forget()


class Page(PageBase):
    """The browser's window, the one tab MiniBrowser shows."""

    engine = "webkit"
    abilities = ()

    def __init__(self, browser):
        self.browser = browser
        self.handle = browser.command("GET", "/window")

    # --- JavaScript

    def evaluate(self, expression, await_promise=False, timeout=DEFAULT_TIMEOUT):
        """The value of a JavaScript expression in the page (JSON values). A
        promise is waited for whether or not `await_promise` says so, as
        WebDriver does."""
        try:
            return self.browser.command("POST", "/execute/sync", timeout=timeout,
                                        script=f"return ({expression});", args=[])
        except ProtocolError as error:
            raise Failure(f"the page threw on `{expression[:80]}`: {error}") from None

    # --- Navigation

    def navigate(self, url, timeout=DEFAULT_TIMEOUT):
        forget_documents()
        try:
            self.browser.command("POST", "/url", timeout=timeout, url=url)
        except ProtocolError as error:
            raise Failure(f"opening {url} failed: {error}") from None

    def reload(self, ignore_cache=False, timeout=DEFAULT_TIMEOUT):
        forget_documents()
        if ignore_cache:
            self.unsupported("a reload past the cache")
        self.browser.command("POST", "/refresh", timeout=timeout)

    # --- Input

    def _perform(self, actions):
        self.browser.command("POST", "/actions", actions=actions)

    def click(self, x, y, button="left", pointer="mouse"):
        if pointer != "mouse":
            self.unsupported(f"a {pointer}'s touch")
        self._perform(mouse_actions(x, y, button))

    def move(self, x, y):
        self._perform(mouse_actions(x, y))

    def tap(self, x, y):
        self.unsupported("a touch")

    def key(self, combination):
        """Presses and releases a key, with modifiers held around it as a
        person holds them: "Tab", "Shift+Tab", "Control+x", "Alt", "F2"."""
        self._perform([{"type": "key", "id": "keyboard", "actions": key_actions(combination)}])

    def mark(self):
        """The windows open now, for opened_since."""
        return set(self.browser.command("GET", "/window/handles"))

    def opened_since(self, since):
        """The windows the page opened since mark `since`, with the address
        each shows."""
        opened = []
        for handle in set(self.browser.command("GET", "/window/handles")) - since:
            self.browser.command("POST", "/window", handle=handle)
            try:
                opened.append({"url": self.browser.command("GET", "/url"), "gesture": None})
            finally:
                self.browser.command("POST", "/window", handle=self.handle)
        return opened

    def bring_to_front(self):
        self.browser.command("POST", "/window", handle=self.handle)

    # --- The screen

    def set_viewport(self, width, height, scale=1.0, mobile=False, touch=False):
        """The page made `width`×`height` CSS pixels by sizing the window
        around it; `scale` must be the density the browser was made with."""
        if mobile or touch:
            self.unsupported("a phone's screen and touch")
        ratio = self.evaluate("window.devicePixelRatio")
        if abs(scale - ratio) > 1e-6:
            self.unsupported(f"a change of density (from {ratio} to {scale})")
        for _ in range(3):
            inner = self.evaluate("[window.innerWidth, window.innerHeight]")
            if inner == [width, height]:
                return
            rect = self.browser.command("GET", "/window/rect")
            self.browser.command("POST", "/window/rect",
                                 width=rect["width"] + width - inner[0],
                                 height=rect["height"] + height - inner[1])
            poll(lambda: self.evaluate("[window.innerWidth, window.innerHeight]") ==
                 [width, height], 5, 0.1)
        inner = self.evaluate("[window.innerWidth, window.innerHeight]")
        if inner != [width, height]:
            raise Failure(f"MiniBrowser's page is {inner[0]}×{inner[1]}, not {width}×{height} "
                          "(it is at least 447 pixels wide)")

    def screenshot(self, clip=None):
        """A PNG of the viewport, or of `clip` (x, y, width, height in CSS
        pixels, and the scale to take it at: the page's own)."""
        data = base64.b64decode(self.browser.command("GET", "/screenshot"))
        if clip is None:
            return data
        x, y, width, height, scale = clip
        ratio = self.evaluate("window.devicePixelRatio")
        if abs(scale - ratio) > 1e-6:
            self.unsupported(f"a screenshot at a scale ({scale}) other than the page's "
                             f"({ratio})")
        image = png.read(data)
        cut = image.crop(round(x * ratio), round(y * ratio), round(width * ratio),
                         round(height * ratio))
        return png.encode(cut)

    # --- What a screen reader gets

    def ax_tree(self):
        import atspi_tree

        return atspi_tree.document_tree(descendants(self.browser.process.pid),
                                        *self.evaluate("[location.href, document.title]"))


class Browser:
    """MiniBrowser under WebKitWebDriver, on the test's desktop."""

    def __init__(self, session, window=(1280, 800), scale=1):
        self.work = session.work
        desktop = session.desktop()
        environment = desktop.environment(GDK_SCALE=str(scale), GDK_BACKEND="x11",
                                          WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS="1")
        self.port = _free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        log = os.path.join(self.work, "webkit.log")
        self.process = start([DRIVER, f"--port={self.port}"], log, env=environment)
        self.session = None
        try:
            if not poll(self._ready, DEFAULT_TIMEOUT, 0.1):
                raise Failure(f"WebKitWebDriver did not answer within {DEFAULT_TIMEOUT:.0f} s "
                              f"(see {log})")
            answer = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]},
                "unhandledPromptBehavior": "ignore"}}})
            self.session = answer["sessionId"]
            self.command("POST", "/timeouts", script=int(DEFAULT_TIMEOUT * 1000),
                         pageLoad=int(DEFAULT_TIMEOUT * 2000))
            self.command("POST", "/window/rect", x=0, y=0, width=window[0], height=window[1])
        except BaseException:
            stop_group(self.process)
            raise

    def _ready(self):
        if self.process.poll() is not None:
            raise Failure(f"WebKitWebDriver ended at once with exit code "
                          f"{self.process.returncode}")
        try:
            return self._request("GET", "/status", timeout=2).get("ready")
        except (OSError, ProtocolError):
            return False

    def _request(self, method, path, body=None, timeout=DEFAULT_TIMEOUT):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                answer = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            try:
                value = json.loads(error.read()).get("value", {})
            except ValueError:
                value = {}
            raise ProtocolError(f"{method} {path}: {value.get('error', error.code)}: "
                                f"{value.get('message', '')}".strip()) from None
        except OSError as error:
            raise ProtocolError(f"{method} {path}: {error}") from None
        return answer.get("value", answer)

    def command(self, method, path, timeout=DEFAULT_TIMEOUT, **body):
        """A command of the session; its value."""
        return self._request(method, f"/session/{self.session}{path}",
                             body if method == "POST" else None, timeout + 5)

    def page(self):
        return Page(self)

    def close(self):
        if self.session:
            try:
                self._request("DELETE", f"/session/{self.session}", timeout=10)
            except Exception:
                pass
        stop_group(self.process)
