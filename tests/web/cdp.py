# SPDX-License-Identifier: GPL-3.0-or-later
"""A small client of Chromium's DevTools protocol, for playing the game's page
as a browser user does and reading what a screen reader gets: the Chromium
driver of the page tests (harness.py tells the interface all drivers share).

    with Session(work_folder) as session:
        server = session.serve(page_folder, serve_py)
        page = session.browser().page()
        page.navigate(server.url + "?table=hands")
        page.wait_for("window.blackjackTest", what="the table")
        page.click(x, y)

One Chromium at a time (the machine has two cores and Qt builds may be
running beside the tests): headless, with a fresh profile in the work folder,
WebGL drawn in software by SwiftShader. Everything it starts runs in a
process group of its own that dies with the test, whichever way the test
ends.
"""

import base64
import os
import shutil

# What the tests have always taken from here.
from harness import (DEFAULT_TIMEOUT, AXTree, Checks, Failure, JsonSocket,  # noqa: F401
                     PageBase, ProtocolError, Session, note, poll, start, stop_group)

CHROMIUM = os.environ.get("BLACKJACK_CHROMIUM", "/usr/bin/chromium")


class Connection:
    """One WebSocket to the browser; every page is a session on it."""

    def __init__(self, url):
        def reply(message):
            return (message["id"], None) if "id" in message else (None, message)

        def error_of(message):
            error = message.get("error")
            return error and f"{error.get('message')} {error.get('data', '')}".strip()

        self._socket = JsonSocket(url, reply, error_of)

    def send(self, method, params=None, session=None, timeout=DEFAULT_TIMEOUT):
        message = {"method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        return self._socket.send(message, timeout).get("result", {})

    def mark(self):
        return self._socket.mark()

    @staticmethod
    def _accept(method, predicate, session):
        def accept(event):
            return (event.get("method") == method
                    and (session is None or event.get("sessionId") == session)
                    and (predicate is None or predicate(event.get("params", {}))))
        return accept

    def wait_event(self, method, predicate=None, session=None, since=0,
                   timeout=DEFAULT_TIMEOUT):
        """The first event `method` (of `session`, if given) after index
        `since` that `predicate` accepts, waiting for it if need be; None when
        none came in time."""
        event = self._socket.wait_event(self._accept(method, predicate, session), since,
                                        timeout)
        return None if event is None else event.get("params", {})

    def events_since(self, method, since=0, session=None):
        return [event.get("params", {}) for event in
                self._socket.events_since(self._accept(method, None, session), since)]

    def close(self):
        self._socket.close()


# Keys as a US keyboard gives them to a page: DOM key, DOM code, Windows
# virtual key code, and the text the key types (none for keys that type
# nothing).
KEYS = {
    "Tab": ("Tab", "Tab", 9, ""),
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Space": (" ", "Space", 32, " "),
    "Escape": ("Escape", "Escape", 27, ""),
    "Backspace": ("Backspace", "Backspace", 8, ""),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, ""),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, ""),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, ""),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, ""),
    "Alt": ("Alt", "AltLeft", 18, ""),
    "Control": ("Control", "ControlLeft", 17, ""),
    "Shift": ("Shift", "ShiftLeft", 16, ""),
}
for _number in range(1, 13):
    KEYS[f"F{_number}"] = (f"F{_number}", f"F{_number}", 111 + _number, "")
for _letter in "abcdefghijklmnopqrstuvwxyz":
    KEYS[_letter] = (_letter, f"Key{_letter.upper()}", ord(_letter.upper()), _letter)
MODIFIER_BITS = {"Alt": 1, "Control": 2, "Shift": 8}
# Where a modifier key sits on the keyboard: the left one.
KEY_LOCATION = {"Alt": 1, "Control": 1, "Shift": 1}


class Page(PageBase):
    """One tab, attached as a session of the browser's connection."""

    engine = "chromium"
    abilities = ("touch", "pen", "density", "mobile", "offline", "protocol", "console")

    def __init__(self, browser, target_id, session_id):
        self.browser = browser
        self.connection = browser.connection
        self.target_id = self.opener_id = target_id
        self.session_id = session_id
        self.send("Page.enable")
        self.send("Runtime.enable")

    def send(self, method, timeout=DEFAULT_TIMEOUT, **params):
        return self.connection.send(method, params, session=self.session_id, timeout=timeout)

    def mark(self):
        return self.connection.mark()

    def wait_event(self, method, predicate=None, since=0, timeout=DEFAULT_TIMEOUT):
        return self.connection.wait_event(method, predicate, session=self.session_id,
                                          since=since, timeout=timeout)

    def events_since(self, method, since=0):
        return self.connection.events_since(method, since, session=self.session_id)

    def console_messages(self, since=0):
        """What the page wrote on the browser's console since mark `since`:
        (level, text) pairs."""
        said = []
        for call in self.events_since("Runtime.consoleAPICalled", since):
            words = [str(arg.get("value", arg.get("description", ""))) for arg in call.get("args", [])]
            said.append((call.get("type"), " ".join(words)))
        return said

    # --- JavaScript

    def evaluate(self, expression, await_promise=False, timeout=DEFAULT_TIMEOUT):
        """The value of a JavaScript expression in the page (JSON values)."""
        result = self.send("Runtime.evaluate", timeout=timeout, expression=expression,
                           returnByValue=True, awaitPromise=await_promise,
                           userGesture=False)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise Failure(f"the page threw on `{expression[:80]}`: {text}")
        return result.get("result", {}).get("value")

    # --- Navigation

    def navigate(self, url, timeout=DEFAULT_TIMEOUT):
        since = self.mark()
        result = self.send("Page.navigate", url=url)
        if result.get("errorText"):
            raise Failure(f"opening {url} failed: {result['errorText']}")
        if not self.wait_event("Page.loadEventFired", since=since, timeout=timeout):
            raise Failure(f"{url} did not finish loading within {timeout:.0f} s")

    def reload(self, ignore_cache=False, timeout=DEFAULT_TIMEOUT):
        since = self.mark()
        self.send("Page.reload", ignoreCache=ignore_cache)
        if not self.wait_event("Page.loadEventFired", since=since, timeout=timeout):
            raise Failure(f"the page did not load again within {timeout:.0f} s")

    # --- Input, as a mouse, a finger and a keyboard give it

    def click(self, x, y, button="left", pointer="mouse"):
        """A click of the mouse, or a touch of a pen (pointer="pen")."""
        buttons = {"left": 1, "right": 2, "middle": 4}[button]
        self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="none",
                  buttons=0, pointerType=pointer)
        self.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button=button,
                  buttons=buttons, clickCount=1, pointerType=pointer)
        self.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button=button,
                  buttons=0, clickCount=1, pointerType=pointer)

    def move(self, x, y):
        """The mouse moved there, no button held."""
        self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="none",
                  buttons=0)

    def tap(self, x, y):
        point = {"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def _key_event(self, kind, name, modifiers):
        key, code, virtual, text = KEYS[name]
        params = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": virtual,
                  "nativeVirtualKeyCode": virtual, "modifiers": modifiers}
        if name in KEY_LOCATION:
            params["location"] = KEY_LOCATION[name]
        # A key held with Control or Alt types nothing, as on a keyboard.
        if kind == "keyDown" and text and not modifiers & (MODIFIER_BITS["Alt"] |
                                                           MODIFIER_BITS["Control"]):
            params["text"] = params["unmodifiedText"] = (
                text.upper() if modifiers & MODIFIER_BITS["Shift"] and text.isalpha() else text)
        elif kind == "keyDown":
            params["type"] = "rawKeyDown"
        self.send("Input.dispatchKeyEvent", **params)

    def key(self, combination):
        """Presses and releases a key, with modifiers held around it as a
        person holds them: "Tab", "Shift+Tab", "Control+x", "Alt", "F2"."""
        names = combination.split("+")
        *held, last = names
        for name in names:
            if name not in KEYS:
                raise ValueError(f"no key {name!r}")
        modifiers = 0
        for name in held:
            modifiers |= MODIFIER_BITS[name]
            self._key_event("keyDown", name, modifiers)
        down = modifiers | MODIFIER_BITS.get(last, 0)
        self._key_event("keyDown", last, down)
        self._key_event("keyUp", last, modifiers)
        for name in reversed(held):
            modifiers &= ~MODIFIER_BITS[name]
            self._key_event("keyUp", name, modifiers)

    def opened_since(self, since):
        """What the page asked the browser to open since mark `since`: a new
        tab or window (with "gesture", whether the player's input asked for
        it), or a navigation the browser hands on (mailto:)."""
        tabs = [t for t in self.browser.targets() if t["targetId"] != self.target_id]
        # With the tab it opened, if one is there: who opened it.
        opened = [{"url": e.get("url"), "gesture": e.get("userGesture"),
                   "opener": next((t.get("openerId") for t in tabs if t["url"] == e.get("url")),
                                  None)}
                  for e in self.events_since("Page.windowOpen", since)]
        return opened + [{"url": e.get("url"), "gesture": None}
                         for e in self.events_since("Page.frameRequestedNavigation", since)]

    def bring_to_front(self):
        self.send("Page.bringToFront")

    # --- The screen

    def set_viewport(self, width, height, scale=1.0, mobile=False, touch=False):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)
        self.send("Emulation.setTouchEmulationEnabled", enabled=touch,
                  **({"maxTouchPoints": 5} if touch else {}))

    def screenshot(self, clip=None):
        """A PNG of the viewport, or of `clip` (x, y, width, height in CSS
        pixels, and the scale to take it at)."""
        params = {"format": "png", "captureBeyondViewport": False}
        if clip is not None:
            x, y, width, height, scale = clip
            params["clip"] = {"x": x, "y": y, "width": width, "height": height, "scale": scale}
        return base64.b64decode(self.send("Page.captureScreenshot", **params)["data"])

    # --- What a screen reader gets

    def ax_tree(self):
        self.send("Accessibility.enable")
        return AXTree(self.send("Accessibility.getFullAXTree")["nodes"])

    # --- The network and the service worker

    def set_offline(self, offline):
        self.send("Network.enable")
        self.send("Network.emulateNetworkConditions", offline=offline, latency=0,
                  downloadThroughput=-1, uploadThroughput=-1)

    def set_cache_disabled(self, disabled):
        self.send("Network.enable")
        self.send("Network.setCacheDisabled", cacheDisabled=disabled)

    def service_worker_ready(self, timeout=DEFAULT_TIMEOUT):
        """The script URL of the service worker that is active for the page,
        once it is."""
        return self.evaluate(
            "navigator.serviceWorker.ready.then(r => r.active && r.active.scriptURL)",
            await_promise=True, timeout=timeout)


class Browser:
    """Headless Chromium with a profile of its own, in a process group."""

    def __init__(self, session, window=(1280, 800), arguments=()):
        self.work = work = session.work
        self.profile = os.path.join(work, "profile")
        shutil.rmtree(self.profile, ignore_errors=True)
        os.makedirs(self.profile)
        command = [
            CHROMIUM, "--headless=new", "--no-sandbox", "--remote-debugging-port=0",
            f"--user-data-dir={self.profile}",
            # WebGL in software: the page's canvas is drawn by it.
            "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
            "--no-first-run", "--no-default-browser-check", "--disable-sync",
            "--disable-background-networking", "--disable-component-update",
            "--disable-default-apps", "--mute-audio", "--hide-scrollbars",
            # A tab in the background still runs its timers: the game's
            # clocks go on as in a window the player looks at.
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows",
            f"--window-size={window[0]},{window[1]}",
            *arguments, "about:blank",
        ]
        self.process = start(command, os.path.join(work, "chromium.log"))
        port_file = os.path.join(self.profile, "DevToolsActivePort")

        def port_written():
            if self.process.poll() is not None:
                raise Failure(f"Chromium ended at once with exit code {self.process.returncode} "
                              f"(see {work}/chromium.log)")
            try:
                with open(port_file) as lines:
                    found = lines.read().split("\n")
                return found if len(found) >= 2 and found[1] else None
            except FileNotFoundError:
                return None

        try:
            found = poll(port_written, DEFAULT_TIMEOUT)
            if not found:
                raise Failure("Chromium did not open its DevTools port within "
                              f"{DEFAULT_TIMEOUT:.0f} s")
            self.connection = Connection(f"ws://127.0.0.1:{found[0].strip()}{found[1].strip()}")
            self.connection.send("Target.setDiscoverTargets", {"discover": True})
        except BaseException:
            stop_group(self.process)
            raise
        self._pages = []

    def targets(self, kind="page"):
        infos = self.connection.send("Target.getTargets")["targetInfos"]
        return [info for info in infos if kind is None or info["type"] == kind]

    def page(self):
        """The browser's first tab."""
        target = poll(lambda: self.targets(), 10)
        if not target:
            raise Failure("Chromium has no tab")
        return self.attach(target[0]["targetId"])

    def attach(self, target_id):
        session = self.connection.send("Target.attachToTarget",
                                       {"targetId": target_id, "flatten": True})["sessionId"]
        page = Page(self, target_id, session)
        self._pages.append(page)
        return page

    def close(self):
        try:
            self.connection.send("Browser.close", timeout=5)
        except Exception:
            pass
        if getattr(self, "connection", None):
            self.connection.close()
        stop_group(self.process)


