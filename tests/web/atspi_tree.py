# SPDX-License-Identifier: GPL-3.0-or-later
"""A page's accessibility tree as a screen reader on Linux reads it: from
the browser's application on the accessibility bus (AT-SPI), as Orca and
the Linux game's tests (tests/atspi/) read it, for the engines whose tree is
read there (Firefox and WebKitGTK). The page's document is read whole at
once and given in the form of Chromium's tree (harness.AXTree), with the
roles named as ARIA names them, so that the tests read every engine alike.

The test's process must be a client of the test's desktop
(harness.Desktop.join) before this module is first used.
"""

import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from harness import AXTree, Failure, poll  # noqa: E402

# Screen readers of today still ask with the calls libatspi calls deprecated.
warnings.simplefilter("ignore", DeprecationWarning)

ROLE = Atspi.Role
STATE = Atspi.StateType
# The ARIA names of the roles the tests look for.
ROLES = {getattr(ROLE, role): name for role, name in (
    ("PUSH_BUTTON", "button"), ("TOGGLE_BUTTON", "button"), ("ENTRY", "textbox"),
    ("PASSWORD_TEXT", "textbox"), ("MENU_ITEM", "menuitem"), ("MENU", "menu"),
    ("MENU_BAR", "menubar"), ("DIALOG", "dialog"), ("ALERT", "alertdialog"), ("LOG", "log"),
    ("PANEL", "group"), ("GROUPING", "group"), ("CHECK_BOX", "checkbox"),
    ("RADIO_BUTTON", "radio"), ("LINK", "link"), ("COMBO_BOX", "combobox"),
    ("COMMENT", "note"), ("PARAGRAPH", "paragraph"), ("DOCUMENT_WEB", "RootWebArea"),
    ("STATIC", "StaticText"), ("LABEL", "StaticText")) if hasattr(ROLE, role)}
# Roles whose own text is what a reader reads of them.
TEXT_ROLES = ("paragraph", "StaticText", "log", "section", "heading", "note")


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def click_screen(x, y):
    """A click of the mouse's left button at a point of the screen, made by
    the X server as a mouse's (XTest, through the accessibility bus)."""
    Atspi.generate_mouse_event(round(x), round(y), "b1c")


def _text(node, interfaces):
    """A node's own text, without the marks that stand for its children."""
    if "Text" not in interfaces:
        return ""
    try:
        return (Atspi.Text.get_text(node, 0, -1) or "").replace("\ufffc", "")
    except GLib.Error:
        return ""


def _states(node):
    try:
        return node.get_state_set()
    except GLib.Error:
        return None


def applications(pids):
    """The applications on the bus of these processes."""
    desktop = Atspi.get_desktop(0)
    found = []
    for index in range(desktop.get_child_count()):
        try:
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_process_id() in pids:
                found.append(app)
        except GLib.Error:
            continue
    return found


def documents(node, depth=0):
    """The web documents in a part of the tree (not inside one another)."""
    try:
        if node.get_role() == ROLE.DOCUMENT_WEB:
            return [node]
        count = node.get_child_count()
    except GLib.Error:
        return []
    found = []
    for index in range(count):
        try:
            child = node.get_child_at_index(index)
        except GLib.Error:
            continue
        if child is not None:
            found += documents(child, depth + 1)
    return found


def _address(document):
    try:
        return Atspi.Document.get_document_attribute_value(document, "DocURL") or ""
    except (GLib.Error, AttributeError, TypeError):
        return ""


def find_document(pids, url, title, timeout=20.0):
    """The page's document on the bus: the document at `url` among those of
    the browser's processes, else the one showing with the page's title,
    else the only one showing."""
    def look():
        pump()
        shown = []
        for app in applications(pids):
            app.clear_cache()
            for document in documents(app):
                if url and _address(document) == url:
                    return document
                states = _states(document)
                if states is not None and states.contains(STATE.SHOWING):
                    shown.append(document)
        titled = [document for document in shown if document.get_name() == title]
        if len(titled) == 1:
            return titled[0]
        return shown[0] if len(shown) == 1 else None

    document = poll(look, timeout, 0.2)
    if document is None:
        raise Failure(f"no document of {url} on the accessibility bus of the processes {pids}")
    return document


def snapshot(document):
    """The tree under a document, in the form of Chromium's getFullAXTree."""
    pump()
    document.clear_cache()
    nodes = []
    ids = {}

    def visit(node, parent):
        number = str(len(nodes) + 1)
        try:
            role = node.get_role()
            # The role a reader names, else the ARIA role the page gave
            # (Firefox tells a log as a section with the role "log").
            role_name = (ROLES.get(role) or (node.get_attributes() or {}).get("xml-roles")
                         or node.get_role_name().replace(" ", "_"))
            name = node.get_name() or ""
            description = node.get_description() or ""
            count = node.get_child_count()
            interfaces = node.get_interfaces()
        except GLib.Error:
            return None
        states = _states(node)
        entry = {"nodeId": number, "role": {"value": role_name}, "name": {"value": name},
                 "description": {"value": description}, "childIds": [], "properties": [],
                 # Who the node is, across snapshots: its place on the bus.
                 "backendDOMNodeId": _identity(node)}
        if parent is not None:
            entry["parentId"] = parent
        text = _text(node, interfaces)
        if role_name == "textbox":
            entry["value"] = {"value": text}
        elif text and role_name in TEXT_ROLES:
            entry["text"] = text
        if states is not None and states.contains(STATE.FOCUSED):
            entry["properties"].append({"name": "focused", "value": {"value": True}})
        nodes.append(entry)
        ids[number] = entry
        for index in range(count):
            try:
                child = node.get_child_at_index(index)
            except GLib.Error:
                continue
            if child is not None:
                made = visit(child, number)
                if made:
                    entry["childIds"].append(made)
        return number

    visit(document, None)
    return BusTree(nodes)


def _identity(node):
    # The object's path on the bus: the page's document lives in one
    # process, where each element keeps its path while it lives.
    return node.path


class BusTree(AXTree):
    """The tree read from the bus: a node's words are its text, where it
    has text of its own (the bus gives no text leaves), else its name."""

    def text(self, node):
        if node.get("text"):
            return node["text"]
        return super().text(node)


_documents = {}


def forget():
    """Forgets the documents found: the page is about to load anew."""
    _documents.clear()


def document_tree(pids, url, title=""):
    """The accessibility tree of the page at `url` (titled `title`) in the
    browser of these processes, as it stands now."""
    pids = tuple(sorted(pids))
    key = (pids, url)
    document = _documents.get(key)
    if document is not None:
        # A page loaded again at the same address is another document: the
        # one before is gone from the bus, or said to be.
        try:
            document.clear_cache()
            states = _states(document)
            if (states is None or states.contains(STATE.DEFUNCT)
                    or document.get_role() != ROLE.DOCUMENT_WEB
                    or (_address(document) and _address(document) != url)):
                document = None
        except GLib.Error:
            document = None
    if document is None:
        document = find_document(pids, url, title)
        _documents[key] = document
    started = time.monotonic()
    tree = snapshot(document)
    tree.read_in = time.monotonic() - started
    return tree
