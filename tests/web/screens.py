# SPDX-License-Identifier: GPL-3.0-or-later
"""The screens the page meets, and what the page tests check of the table on
each: that the page laid it out as expected (the usual table, or the tall
column for an upright phone, web/loader.js), whole on the screen, drawn for
the screen's own pixels, its targets big enough for a finger and its texts
big enough to read, measured from where Qt places the elements (test_page.cpp
publishes them in CSS pixels)."""

from harness import DEFAULT_TIMEOUT, Failure, note, poll

# The table's own size on the usual layout, its client area under the menu bar.
TABLE = (679, 400)
# How far the table may fall short of the page on a side it fills: the page
# sizes it in whole pixels of the screen where the density allows it within
# this many CSS pixels.
FEW_PIXELS = 16
# A target a finger can be asked to hit at the least (WCAG 2.5.8), and one it
# hits comfortably (WCAG 2.5.5, a phone's 44 points).
SMALLEST_TARGET = 24
COMFORTABLE_TARGET = 44
SMALLEST_TEXT = 10
TABLE_TARGETS = ("imgCoin1", "imgCoin2", "imgCoin3", "imgCoin4", "imgCoin5", "cmd2", "cmdHit",
                 "cmdStand", "cmdContinue", "menu:Game", "menu:Help")


# A command line option for a page test that plays on another screen than
# the desktop's 1280×800: --screen <width>x<height>x<ratio>, a phone's (touch,
# a mobile viewport) where the ratio is over 1.
SCREEN_OPTION = (["--screen"], {"default": "1280x800x1",
                                "help": "the screen: <width>x<height>x<pixel ratio>"})


def open_screen(page, screen):
    """Makes the page a screen as --screen gives it; returns its width,
    height, ratio and whether it is a phone's."""
    width, height, ratio = screen.split("x")
    width, height, ratio = int(width), int(height), float(ratio)
    phone = ratio > 1
    page.set_viewport(width, height, ratio, mobile=phone, touch=phone)
    return width, height, ratio, phone


def canvas_pixels(page):
    """The canvas's pixels, its size in CSS pixels and the pixel ratio the
    page tells Qt (window.devicePixelRatio, web/loader.js)."""
    return page.evaluate(
        "(() => { const c = document.querySelector('#qtcanvas');"
        " const r = c.getBoundingClientRect();"
        " return [c.width, c.height, r.width, r.height, window.devicePixelRatio]; })()")


def drawn_for_screen(canvas, ratio):
    """Whether the canvas has `ratio` pixels for each of its CSS pixels."""
    cw, ch, css_w, css_h, _ = canvas
    return abs(cw - css_w * ratio) <= 1 and abs(ch - css_h * ratio) <= 1


def too_large_for_webgl(page, width, height, ratio):
    """Whether the browser draws a WebGL canvas of a whole screen of that
    size and ratio at fewer pixels than it has (the page then draws the
    table smaller than the screen)."""
    return page.evaluate(
        f"(() => {{ const c = document.createElement('canvas');"
        f" c.width = {round(width * ratio)}; c.height = {round(height * ratio)};"
        " const gl = c.getContext('webgl'); if (!gl) return false;"
        " const smaller = gl.drawingBufferWidth < c.width || gl.drawingBufferHeight < c.height;"
        " const lose = gl.getExtension('WEBGL_lose_context'); if (lose) lose.loseContext();"
        " return smaller; })()")


def drawn_whole(page):
    """Whether WebGL draws every pixel of the table's canvas."""
    return page.evaluate(
        "(() => { const c = document.querySelector('#qtcanvas'); const gl = c.getContext('webgl');"
        " return !!gl && gl.drawingBufferWidth === c.width &&"
        " gl.drawingBufferHeight === c.height; })()")


def on_screen(rect, width, height):
    """Whether a rectangle of the page lies wholly on a screen of that size."""
    x, y, w, h = rect
    return x >= -0.5 and y >= -0.5 and x + w <= width + 0.5 and y + h <= height + 0.5


def table_scale(state):
    """The scale the table is drawn at: its window's width on the page over
    its width in its own pixels."""
    return state["rects"]["window"][2] / state["layout"]["window"][0]


def painted_ratio(ratio, scale):
    """The pixel ratio Qt paints the table at on a screen of that ratio: the
    screen's ratio times the table's scale, but never under 1 (where the
    table is smaller on the screen than its own size, the page has Qt paint
    a pixel for each of the table's, and the browser shows them smaller)."""
    return max(ratio * scale, 1.0)


def fills(state, width, height, capped):
    """Whether the table fills the screen as far as its layout lets it: the
    usual table one side, in its proportions; the tall column the height
    (and the width, unless the screen is too short for it); within a few
    pixels where the page keeps to whole pixels of the screen. Where WebGL
    does not draw a canvas as large as the screen (`capped`), it is smaller."""
    x, y, w, h = state["rects"]["window"]
    if capped:
        return True
    if state["layout"]["name"] == "usual":
        return -1 < width - w <= FEW_PIXELS or -1 < height - h <= FEW_PIXELS
    return -1 < height - h <= FEW_PIXELS and (-1 < width - w <= FEW_PIXELS or h >= w)


def fitted(state, canvas, width, height, ratio, layout=None, capped=False):
    """Whether the table is laid out and drawn for a screen of that size and
    ratio: the expected layout (if given), the table's window over the whole
    canvas, wholly on the screen, and painted at the screen's ratio times its
    scale (or at 1, painted_ratio()) on a canvas with that many pixels."""
    if not state or "layout" not in state:
        return False
    if layout and state["layout"]["name"] != layout:
        return False
    _, _, css_w, css_h, told = canvas
    x, y, w, h = state["rects"]["window"]
    scale = table_scale(state)
    painted = painted_ratio(ratio, scale)
    return (abs(told - painted / scale) < 0.001 and drawn_for_screen(canvas, told) and
            abs(w - css_w) < 1 and abs(h - css_h) < 1 and on_screen((x, y, w, h), width, height)
            and abs(state["ratio"] - painted) < 0.001 and fills(state, width, height, capped))


def wait_fitted(game, width, height, ratio, layout=None, what=""):
    """Waits until the table is fitted to the page as it is now."""
    seen = [None, None]
    capped = too_large_for_webgl(game.page, width, height, ratio)

    def check():
        seen[0] = game.state()
        seen[1] = canvas_pixels(game.page)
        return fitted(seen[0], seen[1], width, height, ratio, layout, capped)

    if not poll(check, DEFAULT_TIMEOUT / 2):
        state = seen[0] or {}
        raise Failure(f"{what}: the table was never laid out {layout or ''} for a "
                      f"{width}×{height} screen at ratio {ratio}: layout {state.get('layout')}, "
                      f"window at {state.get('rects', {}).get('window')}, Qt's ratio "
                      f"{state.get('ratio')}, canvas {seen[1]}")
    return seen[0]


def resize(game, width, height, ratio, mobile, layout=None, where=""):
    """The page changes size (or density) while the game plays; returns the
    table's state once it is laid out and drawn again for it."""
    game.page.set_viewport(width, height, ratio, mobile=mobile, touch=mobile)
    return wait_fitted(game, width, height, ratio, layout, where)


def check_fits(game, checks, width, height, ratio, where, layout=None):
    """The table is laid out as expected, fills the page as far as the
    layout lets it, is wholly on it and is drawn for its pixels."""
    state = wait_fitted(game, width, height, ratio, layout, where)
    rects = state["rects"]
    for name, (x, y, w, h) in sorted(rects.items()):
        checks.check(on_screen((x, y, w, h), width, height),
                     f"{where}: {name} at {x:.1f},{y:.1f} {w:.1f}×{h:.1f} lies outside the "
                     f"{width}×{height} screen")
    x, y, w, h = rects["window"]
    tx, ty, tw, th = rects["table"]
    cw, ch, _, _, told = canvas_pixels(game.page)
    checks.check(drawn_whole(game.page),
                 f"{where}: WebGL draws the {cw}×{ch} canvas at fewer pixels than it has")
    # As large as WebGL draws a canvas, on the largest screens.
    capped = too_large_for_webgl(game.page, width, height, ratio)
    checks.check(fills(state, width, height, capped),
                 f"{where}: the {state['layout']['name']} layout's window is {w:.1f}×{h:.1f}, "
                 f"which does not fill the {width}×{height} screen as far as it can")
    if state["layout"]["name"] == "usual":
        checks.check(abs(tw / th - TABLE[0] / TABLE[1]) < 0.01,
                     f"{where}: the table's client area is {tw:.1f}×{th:.1f}, not in the "
                     "proportions of 679×400")
    if capped:
        note(f"{where}: the canvas is {cw}×{ch} pixels, smaller than the screen: WebGL does "
             "not draw a canvas as large as the screen")
    # The table covers the canvas to its last column of pixels.
    checks.check(abs(w * told - cw) < 0.05,
                 f"{where}: the table is {w * told:.2f} pixels wide on a canvas of {cw}: "
                 "a column of the canvas is not the table's")
    note(f"{where}: the {state['layout']['name']} layout, the window {w:.1f}×{h:.1f} CSS pixels "
         f"at {x:.1f},{y:.1f} ({state['layout']['window'][0]}×{state['layout']['window'][1]} of "
         f"the table's, menu bar {state['layout']['menuBar']}), painted at a pixel ratio of "
         f"{state['ratio']:.3f}; canvas {cw} pixels wide")
    return state


def smallest(sizes):
    """The smallest of (name, size) pairs, or (None, inf)."""
    return min(sizes, key=lambda item: item[1], default=(None, float("inf")))


def target_sizes(state, names=TABLE_TARGETS):
    """(name, width, height) of each target of the table on the page."""
    return [(name, state["rects"][name][2], state["rects"][name][3])
            for name in names if name in state["rects"]]


def check_targets(checks, where, targets, least):
    """Every target at least `least`×`least` CSS pixels; returns the smallest side."""
    for name, w, h in targets:
        checks.check(w >= least - 0.01 and h >= least - 0.01,
                     f"{where}: {name} is {w:.1f}×{h:.1f} CSS pixels, under {least}×{least}")
    return smallest((name, min(w, h)) for name, w, h in targets)


def check_texts(checks, where, texts, least=SMALLEST_TEXT):
    """Every text at least `least` CSS pixels; returns the smallest."""
    for name, size in texts.items():
        checks.check(size >= least - 0.01,
                     f"{where}: the text of {name} is {size:.1f} CSS pixels, under {least}")
    return smallest(texts.items())


def check_windows_fit(checks, state, screen, where):
    """Every window open over the table lies whole on the screen; on the tall
    layout its buttons are a finger's size where the screen is 360 CSS pixels
    wide or more and its texts at least 10 CSS pixels."""
    width, height = screen[:2]
    for window in state["windows"]:
        name = window["name"] or window["class"]
        checks.check(on_screen(window["frame"], width, height),
                     f"{where}: {name}, with its frame at {window['frame']}, does not lie on the "
                     f"{width}×{height} screen")
        if state["layout"]["name"] != "tall":
            continue
        if width >= 360:
            check_targets(checks, f"{where}: {name}", [
                (button, w, h) for button, (_, _, w, h) in window["buttons"].items()],
                COMFORTABLE_TARGET)
        check_texts(checks, f"{where}: {name}", window["texts"])
