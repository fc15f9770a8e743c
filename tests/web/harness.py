# SPDX-License-Identifier: GPL-3.0-or-later
"""What the page tests share whatever the browser: the processes a test
starts and stops, the page's server, a desktop of its own for the browsers
that need one, a JSON socket to a browser, waiting for conditions, and the
tally of checks.

    with Session(work_folder, engine="firefox") as session:
        server = session.serve(page_folder, serve_py)
        page = session.browser().page()
        page.navigate(server.url + "?table=hands")

The engines, each with a driver module of its own that gives the same page
interface (navigate, evaluate, wait_for, click, key, set_viewport,
screenshot, ax_tree, ...):

  chromium  Debian's Chromium, headless, through its DevTools protocol (cdp.py)
  firefox   Firefox ESR, through WebDriver BiDi (bidi.py)
  webkit    WebKitGTK's MiniBrowser, through WebKitWebDriver (webdriver.py)

Everything a test starts (browsers, drivers, the server, the desktop) runs in
process groups of its own that die with the test, whichever way it ends.
"""

import ctypes
import itertools
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# Generous: a cold start of the page compiles several megabytes of
# WebAssembly on a machine that may be building Qt at the same time.
DEFAULT_TIMEOUT = 60.0

ENGINES = ("chromium", "firefox", "webkit")


class Failure(Exception):
    """What the page did wrong, in words a person can act on."""


class ProtocolError(Failure):
    pass


class Unsupported(Failure):
    """What an engine's driver cannot do (touch in Firefox, say)."""


def _die_with_parent():
    # The browser and the server end when the test ends, even when the test
    # is killed (ctest's timeout) and has no chance to clean up.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def start(command, log_path, **options):
    """A process in a process group of its own."""
    log = open(log_path, "ab")
    try:
        return subprocess.Popen(command, stdout=options.pop("stdout", log), stderr=log,
                                stdin=subprocess.DEVNULL, start_new_session=True,
                                preexec_fn=_die_with_parent, **options)
    finally:
        log.close()


def stop_group(process, grace=3.0):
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


class JsonSocket:
    """One WebSocket to a browser that answers numbered commands and sends
    events (the DevTools protocol and WebDriver BiDi alike). `reply` turns a
    message into (its command's number, None) for an answer, or (None, the
    event) for an event."""

    def __init__(self, url, reply, error_of):
        import websocket

        self._socket = websocket.create_connection(url, suppress_origin=True,
                                                   enable_multithread=True)
        self._reply = reply
        self._error_of = error_of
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
                number, event = self._reply(message)
                with self._lock:
                    if number is not None:
                        self._results[number] = message
                    elif event is not None:
                        self.events.append(event)
                    self._lock.notify_all()
        except Exception as error:  # the browser went away, or we closed it
            with self._lock:
                self.closed = error or "closed"
                self._lock.notify_all()

    def send(self, message, timeout=DEFAULT_TIMEOUT):
        """Sends a command (a dict without its number) and returns the whole
        answer; raises ProtocolError for an error answer."""
        number = next(self._ids)
        method = message.get("method")
        with self._lock:
            if self.closed:
                raise ProtocolError(f"{method}: the browser has gone ({self.closed})")
        self._socket.send(json.dumps({"id": number, **message}))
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
        error = self._error_of(reply)
        if error:
            raise ProtocolError(f"{method} failed: {error}")
        return reply

    def mark(self):
        with self._lock:
            return len(self.events)

    def wait_event(self, accept, since=0, timeout=DEFAULT_TIMEOUT):
        """The first event after index `since` that `accept` takes, waiting
        for it if need be; None when none came in time."""
        end = time.monotonic() + timeout
        with self._lock:
            index = since
            while True:
                while index < len(self.events):
                    event = self.events[index]
                    index += 1
                    if accept(event):
                        return event
                left = end - time.monotonic()
                if left <= 0 or self.closed:
                    return None
                self._lock.wait(left)

    def events_since(self, accept, since=0):
        with self._lock:
            return [event for event in self.events[since:] if accept(event)]

    def close(self):
        try:
            self._socket.close()
        except Exception:
            pass


class Desktop:
    """A desktop of the test's own, for the browsers that show a window or
    speak to a screen reader: a virtual X display, a private D-Bus session
    and the accessibility bus launched from it, all in one process group.
    Nothing of the user's session is used, and nothing is left behind."""

    def __init__(self, work, size=(1280, 1024), scale=1):
        self.work = work
        self.runtime = tempfile.mkdtemp(prefix="blackjack-desktop-")
        os.chmod(self.runtime, 0o700)
        os.makedirs(os.path.join(self.runtime, "home"))
        log = os.path.join(work, "desktop.log")
        self.processes = []
        try:
            read_end, write_end = os.pipe()
            self.processes.append(start(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 f"{size[0]}x{size[1]}x24", "-nolisten", "tcp", "-noreset"],
                                log, pass_fds=(write_end,)))
            os.close(write_end)
            number = self._read_line(read_end, "Xvfb did not say its display")
            self.display = f":{number}"
            read_end, write_end = os.pipe()
            self.processes.append(start(
                ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                log, pass_fds=(write_end,), env=self.environment(bus="")))
            os.close(write_end)
            self.bus = self._read_line(read_end, "the session bus did not start")
            self.processes.append(start(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], log,
                env=self.environment()))
            if not poll(self._accessibility_bus, 20, 0.1):
                raise Failure("the accessibility bus did not start (see "
                              f"{work}/desktop.log)")
            # A window manager gives the browser's window the focus when it
            # opens, as a player's desktop does: without it the page never
            # has the focus, and a reader is told no focus.
            ready = os.path.join(self.runtime, "window-manager-ready")
            self.processes.append(start(["openbox", "--startup", f"touch {ready}"], log,
                                        env=self.environment()))
            if not poll(lambda: os.path.exists(ready), 20, 0.05):
                raise Failure(f"openbox did not start (see {work}/desktop.log)")
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _read_line(fd, what):
        with os.fdopen(fd, "rb") as pipe:
            # A line, or nothing if the program ended first.
            ready = [None]
            reader = threading.Thread(target=lambda: ready.__setitem__(0, pipe.readline()),
                                      daemon=True)
            reader.start()
            reader.join(20)
        line = (ready[0] or b"").decode().strip()
        if not line:
            raise Failure(what)
        return line

    def _accessibility_bus(self):
        return subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.environment(), capture_output=True,
            timeout=10).returncode == 0

    def environment(self, bus=None, **extra):
        """The environment of a program on this desktop."""
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "XAUTHORITY",
                                      "AT_SPI_BUS_ADDRESS")}
        environment.update(DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime,
                           HOME=os.path.join(self.runtime, "home"),
                           DBUS_SESSION_BUS_ADDRESS=self.bus if bus is None else bus,
                           LANG="C.UTF-8", NO_AT_BRIDGE="0", **extra)
        if not environment["DBUS_SESSION_BUS_ADDRESS"]:
            del environment["DBUS_SESSION_BUS_ADDRESS"]
        return environment

    def join(self):
        """Makes this process a client of the desktop (for reading the
        accessibility bus), before it first speaks to it."""
        os.environ.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=self.bus)

    def close(self):
        for process in reversed(self.processes):
            stop_group(process)
        self.processes = []
        shutil.rmtree(self.runtime, ignore_errors=True)


class AXTree:
    """A page's accessibility tree, in the form of Chromium's getFullAXTree
    (nodes with nodeId, parentId, childIds, role, name, value, properties
    and backendDOMNodeId), which the other drivers give too from what the
    accessibility bus tells."""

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


class PageBase:
    """The page interface every driver gives (one tab of the browser):

    navigate(url), reload()           open an address, load again; both wait
                                      for the load event
    evaluate(expression, await_promise=False)
                                      a JavaScript expression's value (JSON)
    click(x, y, button="left"), move(x, y), key("Shift+Tab")
                                      a mouse and a keyboard, at CSS pixels
                                      of the viewport
    set_viewport(width, height, scale=1.0)
                                      the page's size in CSS pixels and its
                                      device pixel ratio, where the engine can
    screenshot(clip=None)             a PNG of the viewport, or of (x, y,
                                      width, height, scale) of it
    ax_tree()                         the page's accessibility tree as a
                                      screen reader reads it (cdp.AXTree's
                                      interface)
    opened_since(mark), mark()        the addresses the page asked the browser
                                      to open (new tabs, mailto:) since a mark
    bring_to_front()                  the tab shown and given the focus again,
                                      as a player comes back to it
    console_messages(since)           what the page wrote on the console since
                                      a mark, as (level, text)

`engine` names the engine, and `can(what)` tells whether the driver can do
what only some engines can ("touch", "pen", "density", "mobile",
"offline", "console", "protocol": the DevTools protocol itself). What a driver cannot do raises
Unsupported.
"""

    engine = None
    abilities = ()

    def can(self, what):
        return what in self.abilities

    def unsupported(self, what):
        raise Unsupported(f"{what} cannot be done in {self.engine}")

    def console_messages(self, since=0):
        self.unsupported("reading what the page writes on the console")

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

    def settled_frame(self):
        """Waits two animation frames: the canvas then shows what Qt painted
        for the last change."""
        self.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))",
                      await_promise=True)


class Server:
    """web/serve.py serving a folder on 127.0.0.1, at the port it chose."""

    def __init__(self, folder, serve_py, work):
        self.process = start(["/usr/bin/python3", serve_py, folder],
                             os.path.join(work, "server.log"), stdout=subprocess.PIPE)
        line = [None]

        def read():
            line[0] = self.process.stdout.readline().decode("utf-8", "replace").strip()

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        reader.join(DEFAULT_TIMEOUT)
        self.url = line[0]
        if not self.url or not self.url.startswith("http://127.0.0.1:"):
            stop_group(self.process)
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
        stop_group(self.process)
        self.process = None


def browser_class(engine):
    if engine == "chromium":
        from cdp import Browser
    elif engine == "firefox":
        from bidi import Browser
    elif engine == "webkit":
        from webdriver import Browser
    else:
        raise ValueError(f"no engine {engine!r}")
    return Browser


class Session:
    """What one test run starts, stopped as a whole when the test ends: one
    browser of the engine at a time, the servers, and the desktop the
    browser needs, if any."""

    def __init__(self, work, engine="chromium"):
        self.work = os.path.abspath(work)
        self.engine = engine
        os.makedirs(self.work, exist_ok=True)
        self._browser = None
        self._servers = []
        self._desktop = None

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

    def desktop(self):
        """The test's own desktop, started the first time it is asked for."""
        if self._desktop is None:
            self._desktop = Desktop(self.work)
            self._desktop.join()
        return self._desktop

    def browser(self, **options):
        """A fresh browser; the one before it, if any, is closed first."""
        if self._browser is not None:
            self._browser.close()
        self._browser = None
        self._browser = browser_class(self.engine)(self, **options)
        return self._browser

    def close(self):
        if self._browser is not None:
            self._browser.close()
            self._browser = None
        for server in self._servers:
            if server.process is not None:
                server.stop()
        self._servers = []
        if self._desktop is not None:
            self._desktop.close()
            self._desktop = None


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
