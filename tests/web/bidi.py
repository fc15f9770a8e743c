# SPDX-License-Identifier: GPL-3.0-or-later
"""Firefox ESR driven through WebDriver BiDi, straight over its WebSocket:
the Firefox driver of the page tests (harness.py tells the interface all
drivers share).

Firefox runs with a fresh profile in the work folder, on the test's own
desktop (harness.Desktop: a virtual display, a private D-Bus session and
accessibility bus), headless unless a screen reader is to read it: Firefox
gives its accessibility tree to the bus only from a window. Headless, WebGL
needs MOZ_WEBGL_FORCE_EGL and the webgl.force-enabled preference; both are
harmless in a window. What a screen reader gets is read from the
accessibility bus (atspi_tree.py), as Orca reads it.
"""

import base64
import json
import os
import re
import shutil

from harness import (DEFAULT_TIMEOUT, Failure, JsonSocket, PageBase, poll, start,
                     stop_group)

FIREFOX = os.environ.get("BLACKJACK_FIREFOX", "/usr/bin/firefox-esr")

PREFERENCES = {
    # WebGL in software, also without a window.
    "webgl.force-enabled": True,
    # Nothing of the browser's own on the page, and nothing from the network.
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "services.settings.server": "http://127.0.0.1:1/",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.autoDisableScopes": 0,
    # A tab in the background still runs its timers, as in Chromium's tests.
    "dom.min_background_timeout_value": 4,
    "dom.timeout.enable_budget_timer_throttling": False,
    # The mail address goes to a mail program without asking which; here
    # there is none, and the browser says nothing.
    "network.protocol-handler.warn-external.mailto": False,
    "network.protocol-handler.external.mailto": True,
    # The accessibility tree is made for any client of the bus.
    "accessibility.force_disabled": 0,
}

# Keys as WebDriver names them (the keys of a US keyboard).
KEYS = {
    "Tab": "\ue004", "Enter": "\ue006", "Space": " ", "Escape": "\ue00c",
    "Backspace": "\ue003", "ArrowLeft": "\ue012", "ArrowUp": "\ue013",
    "ArrowRight": "\ue014", "ArrowDown": "\ue015", "Alt": "\ue00a", "Control": "\ue009",
    "Shift": "\ue008",
}
for _number in range(1, 13):
    KEYS[f"F{_number}"] = chr(0xE031 + _number - 1)
for _letter in "abcdefghijklmnopqrstuvwxyz":
    KEYS[_letter] = _letter
BUTTONS = {"left": 0, "middle": 1, "right": 2}


def key_actions(combination):
    """The key actions of a combination ("Shift+Tab"), with modifiers held
    around the last key as a person holds them."""
    names = combination.split("+")
    for name in names:
        if name not in KEYS:
            raise ValueError(f"no key {name!r}")
    *held, last = names
    actions = [{"type": "keyDown", "value": KEYS[name]} for name in held]
    actions += [{"type": "keyDown", "value": KEYS[last]}, {"type": "keyUp", "value": KEYS[last]}]
    actions += [{"type": "keyUp", "value": KEYS[name]} for name in reversed(held)]
    return actions


def mouse_actions(x, y, button=None):
    """A mouse move there, and a click of `button` if given."""
    actions = [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"}]
    if button is not None:
        actions += [{"type": "pointerDown", "button": BUTTONS[button]},
                    {"type": "pointerUp", "button": BUTTONS[button]}]
    return [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": actions}]


def from_remote(value):
    """A JSON value from a BiDi remote value."""
    kind = value.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind == "number" and isinstance(value.get("value"), str):
        return {"NaN": float("nan"), "-0": -0.0, "Infinity": float("inf"),
                "-Infinity": float("-inf")}[value["value"]]
    if kind in ("string", "number", "boolean", "bigint"):
        return value.get("value")
    if kind in ("array", "set"):
        return [from_remote(item) for item in value.get("value", [])]
    if kind in ("object", "map"):
        return {(key if isinstance(key, str) else str(from_remote(key))): from_remote(item)
                for key, item in value.get("value", [])}
    return value


def forget_documents():
    """The reader's view of the page is read anew after a load."""
    import sys

    if "atspi_tree" in sys.modules:
        sys.modules["atspi_tree"].forget()


class Page(PageBase):
    """One tab: a top-level browsing context."""

    engine = "firefox"
    abilities = ("density", "console")

    def __init__(self, browser, context):
        self.browser = browser
        self.context = self.opener_id = context

    def send(self, method, timeout=DEFAULT_TIMEOUT, **params):
        return self.browser.send(method, timeout=timeout, **params)

    def mark(self):
        return self.browser.socket.mark()

    def take_focus(self):
        """Clicks the tab's blank page as a player would: Firefox under a
        window manager takes the keyboard focus only from a real click
        (without the focus, a reader is told no focus at all)."""
        import atspi_tree

        def focused():
            if self.evaluate("document.hasFocus()"):
                return True
            x, y = self.evaluate("[window.mozInnerScreenX + 8, window.mozInnerScreenY + 8]")
            atspi_tree.click_screen(x, y)
            return poll(lambda: self.evaluate("document.hasFocus()"), 1, 0.05)

        if not poll(focused, 10, 0.2):
            raise Failure("Firefox's window never took the keyboard focus")

    def console_messages(self, since=0):
        """What the page wrote on the browser's console since mark `since`:
        (level, text) pairs, the level as the DevTools protocol names it."""
        said = []
        for event in self.browser.events_since(("log.entryAdded",), since):
            entry = event["params"]
            if entry.get("type") != "console" or \
                    entry.get("source", {}).get("context") not in (None, self.context):
                continue
            level = {"warn": "warning"}.get(entry.get("method"), entry.get("method"))
            said.append((level, entry.get("text", "")))
        return said

    # --- JavaScript

    def evaluate(self, expression, await_promise=False, timeout=DEFAULT_TIMEOUT):
        """The value of a JavaScript expression in the page (JSON values)."""
        result = self.send("script.evaluate", timeout=timeout, expression=expression,
                           target={"context": self.context}, awaitPromise=await_promise,
                           resultOwnership="none")
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise Failure(f"the page threw on `{expression[:80]}`: {details.get('text')}")
        return from_remote(result.get("result", {}))

    # --- Navigation

    def navigate(self, url, timeout=DEFAULT_TIMEOUT):
        forget_documents()
        try:
            self.send("browsingContext.navigate", timeout=timeout, context=self.context,
                      url=url, wait="complete")
        except Failure as failure:
            raise Failure(f"opening {url} failed: {failure}") from None

    def reload(self, ignore_cache=False, timeout=DEFAULT_TIMEOUT):
        forget_documents()
        # Firefox takes no ignoreCache yet, not even false.
        extra = {"ignoreCache": True} if ignore_cache else {}
        self.send("browsingContext.reload", timeout=timeout, context=self.context,
                  wait="complete", **extra)

    # --- Input

    def _perform(self, actions):
        self.send("input.performActions", context=self.context, actions=actions)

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

    def opened_since(self, since):
        """The tabs the page opened since mark `since` (with the address each
        went to), and the addresses it handed on to other programs."""
        opened = {}
        for event in self.browser.events_since(("browsingContext.contextCreated",
                                                "browsingContext.navigationStarted",
                                                "browsingContext.navigationFailed"), since):
            params = event["params"]
            context = params.get("context")
            if event["method"] == "browsingContext.contextCreated":
                if params.get("parent") is None and context != self.context:
                    opened[context] = {"url": params.get("url"), "gesture": None}
                    if "originalOpener" in params:
                        opened[context]["opener"] = params["originalOpener"]
            elif context in opened and params.get("url") not in (None, "about:blank"):
                opened[context]["url"] = params.get("url")
            elif context == self.context and not params.get("url", "").startswith("http"):
                opened[f"{context}:{params.get('url')}"] = {"url": params.get("url"),
                                                             "gesture": None}
        return list(opened.values())

    def bring_to_front(self):
        self.send("browsingContext.activate", context=self.context)
        if not poll(lambda: self.evaluate("document.hasFocus()"), 10, 0.1):
            raise Failure("the game's tab, shown again, did not take the keyboard focus")

    # --- The screen

    def set_viewport(self, width, height, scale=1.0, mobile=False, touch=False):
        if mobile or touch:
            self.unsupported("a phone's screen and touch")
        self.send("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=scale)

    def screenshot(self, clip=None):
        """A PNG of the viewport, or of `clip` (x, y, width, height in CSS
        pixels, and the scale to take it at: the page's own)."""
        params = {"context": self.context, "origin": "viewport"}
        if clip is not None:
            x, y, width, height, scale = clip
            ratio = self.evaluate("window.devicePixelRatio")
            if abs(scale - ratio) > 1e-6:
                self.unsupported(f"a screenshot at a scale ({scale}) other than the page's "
                                 f"({ratio})")
            params["clip"] = {"type": "box", "x": x, "y": y, "width": width, "height": height}
        return base64.b64decode(self.send("browsingContext.captureScreenshot", **params)["data"])

    # --- What a screen reader gets

    def ax_tree(self):
        import atspi_tree

        return atspi_tree.document_tree([self.browser.process.pid],
                                        *self.evaluate("[location.href, document.title]"))


class Browser:
    """Firefox ESR with a profile of its own, on the test's desktop."""

    def __init__(self, session, window=(1280, 800), headless=False):
        self.work = session.work
        self.profile = os.path.join(self.work, "firefox-profile")
        shutil.rmtree(self.profile, ignore_errors=True)
        os.makedirs(self.profile)
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for name, value in PREFERENCES.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        desktop = session.desktop()
        environment = desktop.environment(MOZ_WEBGL_FORCE_EGL="1", GNOME_ACCESSIBILITY="1",
                                          MOZ_CRASHREPORTER_DISABLE="1")
        command = [FIREFOX, "--no-remote", "--profile", self.profile,
                   "--remote-debugging-port", "0", "--remote-allow-hosts", "127.0.0.1",
                   "--width", str(window[0]), "--height", str(window[1]),
                   *(["--headless"] if headless else []), "about:blank"]
        log = os.path.join(self.work, "firefox.log")
        if os.path.exists(log):
            os.remove(log)
        self.process = start(command, log, env=environment)

        def listening():
            if self.process.poll() is not None:
                raise Failure(f"Firefox ended at once with exit code {self.process.returncode} "
                              f"(see {log})")
            with open(log, errors="replace") as text:
                found = re.search(r"WebDriver BiDi listening on (ws://\S+)", text.read())
            return found and found.group(1)

        try:
            address = poll(listening, DEFAULT_TIMEOUT, 0.1)
            if not address:
                raise Failure(f"Firefox did not open its WebDriver BiDi port within "
                              f"{DEFAULT_TIMEOUT:.0f} s (see {log})")
            self.socket = JsonSocket(address.rstrip("/") + "/session", self._reply,
                                     self._error_of)
            self.send("session.new", capabilities={"alwaysMatch": {
                "acceptInsecureCerts": True, "unhandledPromptBehavior": {"default": "ignore"}}})
            self.send("session.subscribe", events=["browsingContext", "log.entryAdded"])
        except BaseException:
            stop_group(self.process)
            raise

    @staticmethod
    def _reply(message):
        if message.get("type") == "event":
            return None, message
        return message.get("id"), None

    @staticmethod
    def _error_of(message):
        if message.get("type") == "error":
            return f"{message.get('error')}: {message.get('message')}"
        return None

    def send(self, method, timeout=DEFAULT_TIMEOUT, **params):
        return self.socket.send({"method": method, "params": params}, timeout).get("result", {})

    def events_since(self, methods, since=0):
        return self.socket.events_since(lambda event: event.get("method") in methods, since)

    def tabs(self):
        return self.send("browsingContext.getTree", maxDepth=0)["contexts"]

    def page(self):
        """The browser's first tab, its window with the keyboard focus."""
        tabs = poll(self.tabs, 10)
        if not tabs:
            raise Failure("Firefox has no tab")
        page = Page(self, tabs[0]["context"])
        page.take_focus()
        return page

    def close(self):
        try:
            self.send("browser.close", timeout=5)
        except Exception:
            pass
        if getattr(self, "socket", None):
            self.socket.close()
        stop_group(self.process)
