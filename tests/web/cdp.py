# SPDX-License-Identifier: GPL-3.0-or-later
"""A small client of Chromium's DevTools protocol, for playing the game's page
as a browser user does and reading what a screen reader gets.

    with Session(work_folder) as session:
        server = session.serve(page_folder, serve_py)
        page = session.browser().page()
        page.navigate(server.url + "?table=hands")
        page.wait_for("window.blackjackTest", what="the table")
        page.click(x, y)

One Chromium at a time (the machine has two cores and Qt builds may be
running beside the tests): headless, with a fresh profile in the work folder,
WebGL drawn in software by SwiftShader. Everything it starts (Chromium, the
page's server) runs in a process group of its own that dies with the test,
whichever way the test ends.
"""

import base64
import ctypes
import itertools
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import websocket

CHROMIUM = os.environ.get("BLACKJACK_CHROMIUM", "/usr/bin/chromium")
# Generous: a cold start of the page compiles several megabytes of
# WebAssembly on a machine that may be building Qt at the same time.
DEFAULT_TIMEOUT = 60.0


class Failure(Exception):
    """What the page did wrong, in words a person can act on."""


class ProtocolError(Failure):
    pass


def _die_with_parent():
    # Chromium and the server end when the test ends, even when the test is
    # killed (ctest's timeout) and has no chance to clean up.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _start(command, log_path, **options):
    log = open(log_path, "wb")
    try:
        return subprocess.Popen(command, stdout=options.pop("stdout", log), stderr=log,
                                stdin=subprocess.DEVNULL, start_new_session=True,
                                preexec_fn=_die_with_parent, **options)
    finally:
        log.close()


def _stop_group(process, grace=3.0):
    """Asks the process group to end, then kills what is left of it."""
    if process is None:
        return

    def gone():
        process.poll()
        try:
            os.killpg(process.pid, 0)
        except ProcessLookupError:
            return True
        return False

    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            break
        if poll(gone, grace):
            break
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        pass


def poll(condition, timeout, interval=0.05):
    """Calls `condition` until it returns something true or `timeout` seconds
    have passed; returns its last value."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= end:
            return value
        time.sleep(interval)


class Connection:
    """One WebSocket to the browser; every page is a session on it."""

    def __init__(self, url):
        self._socket = websocket.create_connection(url, suppress_origin=True,
                                                   enable_multithread=True)
        self._ids = itertools.count(1)
        self._lock = threading.Condition()
        self._results = {}
        self.events = []
        self.closed = None
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        try:
            while True:
                message = json.loads(self._socket.recv())
                with self._lock:
                    if "id" in message:
                        self._results[message["id"]] = message
                    else:
                        self.events.append(message)
                    self._lock.notify_all()
        except Exception as error:  # the browser went away, or we closed it
            with self._lock:
                self.closed = error or "closed"
                self._lock.notify_all()

    def send(self, method, params=None, session=None, timeout=DEFAULT_TIMEOUT):
        number = next(self._ids)
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        with self._lock:
            if self.closed:
                raise ProtocolError(f"{method}: the browser has gone ({self.closed})")
        self._socket.send(json.dumps(message))
        end = time.monotonic() + timeout
        with self._lock:
            while number not in self._results:
                if self.closed:
                    raise ProtocolError(f"{method}: the browser has gone ({self.closed})")
                left = end - time.monotonic()
                if left <= 0:
                    raise ProtocolError(f"{method}: no answer within {timeout:.0f} s")
                self._lock.wait(left)
            reply = self._results.pop(number)
        if "error" in reply:
            raise ProtocolError(f"{method} failed: {reply['error'].get('message')} "
                                f"{reply['error'].get('data', '')}".strip())
        return reply.get("result", {})

    def mark(self):
        with self._lock:
            return len(self.events)

    def wait_event(self, method, predicate=None, session=None, since=0,
                   timeout=DEFAULT_TIMEOUT):
        """The first event `method` (of `session`, if given) after index
        `since` that `predicate` accepts, waiting for it if need be; None when
        none came in time."""
        end = time.monotonic() + timeout
        with self._lock:
            index = since
            while True:
                while index < len(self.events):
                    event = self.events[index]
                    index += 1
                    if event.get("method") != method:
                        continue
                    if session is not None and event.get("sessionId") != session:
                        continue
                    if predicate is None or predicate(event.get("params", {})):
                        return event.get("params", {})
                left = end - time.monotonic()
                if left <= 0 or self.closed:
                    return None
                self._lock.wait(left)

    def events_since(self, method, since=0, session=None):
        with self._lock:
            return [event.get("params", {}) for event in self.events[since:]
                    if event.get("method") == method
                    and (session is None or event.get("sessionId") == session)]

    def close(self):
        try:
            self._socket.close()
        except Exception:
            pass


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


class Page:
    """One tab, attached as a session of the browser's connection."""

    def __init__(self, browser, target_id, session_id):
        self.browser = browser
        self.connection = browser.connection
        self.target_id = target_id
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

    def wait_for(self, expression, timeout=DEFAULT_TIMEOUT, what=None):
        """Waits until a JavaScript expression is true in the page; returns
        its value."""
        last = [None]

        def check():
            try:
                last[0] = self.evaluate(expression)
            except Failure as error:
                last[0] = str(error)
                return None
            return last[0]

        value = poll(check, timeout)
        if not value:
            raise Failure(f"{what or expression}: not so within {timeout:.0f} s "
                          f"(last seen: {str(last[0])[:300]})")
        return value

    def wait_until(self, condition, timeout=DEFAULT_TIMEOUT, what="the condition",
                   describe=None):
        """Waits until a Python condition holds; on failure says what was
        last seen (`describe()`)."""
        value = poll(condition, timeout)
        if not value:
            seen = f" (last seen: {describe()})" if describe else ""
            raise Failure(f"{what}: not so within {timeout:.0f} s{seen}")
        return value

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


class AXTree:
    """Chromium's accessibility tree of a page, as getFullAXTree gives it."""

    def __init__(self, nodes):
        self.nodes = nodes
        self.by_id = {node["nodeId"]: node for node in nodes}

    @staticmethod
    def value(node, field):
        return (node.get(field) or {}).get("value", "")

    @staticmethod
    def prop(node, name):
        for entry in node.get("properties", []):
            if entry.get("name") == name:
                return entry.get("value", {}).get("value")
        return None

    def role(self, node):
        return self.value(node, "role")

    def name(self, node):
        return self.value(node, "name")

    def children(self, node):
        return [self.by_id[child] for child in node.get("childIds", []) if child in self.by_id]

    def parent(self, node):
        return self.by_id.get(node.get("parentId"))

    def ancestors(self, node):
        node = self.parent(node)
        while node is not None:
            yield node
            node = self.parent(node)

    def walk(self, node=None):
        """Depth first, in document order."""
        if node is None:
            roots = [n for n in self.nodes if not n.get("parentId")]
            for root in roots:
                yield from self.walk(root)
            return
        yield node
        for child in self.children(node):
            yield from self.walk(child)

    def find(self, predicate):
        return [node for node in self.walk() if predicate(node)]

    def text(self, node):
        """The words a reader reads for a node: its static text, in order."""
        if self.role(node) in ("StaticText", "InlineTextBox"):
            return self.name(node)
        parts = [self.text(child) for child in self.children(node)
                 if self.role(child) != "InlineTextBox"]
        words = " ".join(part for part in parts if part)
        return words or self.name(node)

    def all_words(self):
        """Every name, value and description in the tree, ignored nodes too."""
        words = []
        for node in self.nodes:
            for field in ("name", "value", "description"):
                text = self.value(node, field)
                if isinstance(text, str) and text:
                    words.append(text)
        return words

    def related(self, node, name):
        """The nodes a relation of `node` (such as activedescendant) points to."""
        for entry in node.get("properties", []):
            if entry.get("name") == name:
                wanted = {related.get("backendDOMNodeId")
                          for related in entry.get("value", {}).get("relatedNodes", [])}
                return [other for other in self.nodes if other.get("backendDOMNodeId") in wanted]
        return []

    def focused(self):
        """The node a reader is told has the focus: the deepest node holding
        the DOM focus, or the active descendant it names, as Chromium tells
        screen readers."""
        marked = [node for node in self.walk() if self.prop(node, "focused")]
        if not marked:
            return None
        holder = marked[-1]
        active = self.related(holder, "activedescendant")
        return active[0] if active else holder


class Browser:
    """Headless Chromium with a profile of its own, in a process group."""

    def __init__(self, work, window=(1280, 800), arguments=()):
        self.work = work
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
        self.process = _start(command, os.path.join(work, "chromium.log"))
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
            _stop_group(self.process)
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
        _stop_group(self.process)


class Server:
    """web/serve.py serving a folder on 127.0.0.1, at the port it chose."""

    def __init__(self, folder, serve_py, work):
        self.process = _start(["/usr/bin/python3", serve_py, folder],
                              os.path.join(work, "server.log"), stdout=subprocess.PIPE)
        line = [None]

        def read():
            line[0] = self.process.stdout.readline().decode("utf-8", "replace").strip()

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        reader.join(DEFAULT_TIMEOUT)
        self.url = line[0]
        if not self.url or not self.url.startswith("http://127.0.0.1:"):
            _stop_group(self.process)
            raise Failure(f"{serve_py} did not say where it serves {folder} "
                          f"(first line: {self.url!r}; see {work}/server.log)")
        if not self.url.endswith("/"):
            self.url += "/"
        # Nothing more is read from its output: let it go nowhere.
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        try:
            while self.process.stdout.read(65536):
                pass
        except Exception:
            pass

    def stop(self):
        _stop_group(self.process)
        self.process = None


class Session:
    """What one test run starts, stopped as a whole when the test ends:
    at most one Chromium at a time, and the servers."""

    def __init__(self, work):
        self.work = os.path.abspath(work)
        os.makedirs(self.work, exist_ok=True)
        self._browser = None
        self._servers = []

    def __enter__(self):
        # ctest ends a test that runs too long with SIGTERM first on some
        # systems: clean up then as well.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
        return self

    def __exit__(self, *_):
        self.close()
        return False

    def serve(self, folder, serve_py):
        server = Server(folder, serve_py, self.work)
        self._servers.append(server)
        return server

    def browser(self, **options):
        """A fresh Chromium; the one before it, if any, is closed first."""
        if self._browser is not None:
            self._browser.close()
        self._browser = None
        self._browser = Browser(self.work, **options)
        return self._browser

    def close(self):
        if self._browser is not None:
            self._browser.close()
            self._browser = None
        for server in self._servers:
            if server.process is not None:
                server.stop()
        self._servers = []


class Checks:
    """Collects the checks of a test run and prints each failure as it is
    found, so that one run tells everything that is wrong."""

    def __init__(self, title):
        self.title = title
        self.failures = []
        self.passed = 0

    def check(self, ok, message):
        if ok:
            self.passed += 1
        else:
            self.failures.append(message)
            print(f"FAIL: {message}", flush=True)
        return ok

    def fail(self, message):
        return self.check(False, message)

    def finish(self):
        if self.failures:
            print(f"{self.title}: {len(self.failures)} of {len(self.failures) + self.passed} "
                  "checks failed", flush=True)
            return 1
        print(f"{self.title}: all {self.passed} checks passed", flush=True)
        return 0


def note(text):
    print(text, flush=True)
