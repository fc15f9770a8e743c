// SPDX-License-Identifier: GPL-3.0-or-later
//
// Starts the game in the page, in place of Qt's own qtloader.js: checks that
// the browser runs WebAssembly, lets a waiting new version of the service
// worker take over (only here, before any of the game's files are loaded, so
// that a game never mixes files of two versions), downloads the program
// while it makes the WebGL context the table is drawn with (a browser
// without WebGL stops the download and is told why) and shows how much of
// the program has arrived, and starts it on the canvas.
//
// The page's script tag names the program and the size of its .wasm file:
//   <script src="loader.js" data-program="blackjack" data-wasm-bytes="...">
// The size is written by the build, since a server that compresses the file
// announces the compressed length, if any.
//
// body's data-state says which part of the page shows: loading, playing,
// ended, error or unsupported.
//
// The game calls back into the page through window.blackjackPage:
//   started()  once its table is shown: the canvas replaces the loading panel
//   ended()    when the player chooses "Salir": the page says the game is over
'use strict';

(function () {
    const script = document.currentScript;
    const program = script.dataset.program || 'blackjack';
    const wasmBytes = Number(script.dataset.wasmBytes) || 0;
    // The game's files lie beside this script, wherever the page is.
    const base = new URL('.', script.src);
    const canvas = document.getElementById('qtcanvas');
    const progress = document.getElementById('progress');
    const progressText = document.getElementById('progress-text');

    let state = '';
    function show(newState) {
        state = newState;
        document.body.dataset.state = newState;
    }

    for (const button of document.querySelectorAll('button.reload'))
        button.addEventListener('click', () => location.reload());

    function started() {
        if (state !== 'loading')
            return;
        show('playing');
        refit(true);
        canvas.focus({ preventScroll: true });
        if (canKeepFiles() && !navigator.serviceWorker.controller)
            registerWorker();
    }

    function ended() {
        if (state === 'ended' || state === 'unsupported')
            return;
        show('ended');
        document.querySelector('#ended button').focus();
    }

    // A download that failed or a program that stopped: the game cannot go
    // on, but reloading the page may well work. Nothing replaces the end of
    // a game the player chose.
    function fail(message, hint, error) {
        console.error('Black Jack:', error);
        if (state !== 'loading' && state !== 'playing')
            return;
        // Written as the panel shows, so that screen readers announce it.
        document.getElementById('error-text').textContent = message;
        document.getElementById('error-hint').textContent = hint;
        show('error');
        document.querySelector('#error button').focus();
    }

    function failedToLoad(error) {
        fail('No se pudo cargar Black Jack.',
             'Comprueba la conexión a Internet y vuelve a intentarlo.', error);
    }

    function stopped(error) {
        fail('Black Jack se ha detenido por un error.',
             'Vuelve a cargar la página para empezar de nuevo.', error);
    }

    window.blackjackPage = Object.freeze({ started, ended });

    // Qt draws the table with WebGL, on the page's canvas, in a context of
    // these attributes (what Qt 6.4.2 for WebAssembly asks emscripten for:
    // WebGL 1, no alpha, depth or stencil, antialiased).
    const tableContextAttributes = Object.freeze({
        alpha: false, depth: false, stencil: false, antialias: true,
        premultipliedAlpha: true, preserveDrawingBuffer: false,
        powerPreference: 'high-performance', failIfMajorPerformanceCaveat: false,
    });

    // Makes the context Qt will draw the table with, while the program is
    // still on its way: a canvas keeps the first context it gives, and hands
    // the same one to Qt when Qt asks for it with these attributes. Its
    // making (the browser's first WebGL of the page, the slower one) no
    // longer waits for the program. Null when the browser has no WebGL.
    function makeTableContext() {
        // Sized first, as Qt will size it (its CSS size times the density),
        // since a canvas with a context takes long to change size.
        const sizeAsQtWill = () => {
            const fit = fitting();
            if (!fit)
                return;
            sizeCanvas(fit);
            const box = canvas.getBoundingClientRect();
            const viewport = window.visualViewport;
            const pixels = ratioForQt() * Math.min(viewport ? viewport.scale : 1, 1);
            canvas.width = box.width * pixels;
            canvas.height = box.height * pixels;
        };
        sizeAsQtWill();
        let context = null;
        try {
            // Kept through a lost GPU (table_context.js): the game draws
            // every window again once a context is back.
            context = typeof window.blackjackTableContext === 'function'
                ? window.blackjackTableContext(canvas, tableContextAttributes, drawAgain)
                : canvas.getContext('webgl', tableContextAttributes);
        } catch (error) {
            // A browser that throws here has no WebGL to give.
            return null;
        }
        tableContext = context;
        if (context) {
            // What the graphics card allows is known now: the canvas is
            // sized again if that makes it smaller.
            const viewport = context.getParameter(context.MAX_VIEWPORT_DIMS);
            largestCanvas = Math.min(context.getParameter(context.MAX_TEXTURE_SIZE),
                                     context.getParameter(context.MAX_RENDERBUFFER_SIZE),
                                     viewport ? Math.min(viewport[0], viewport[1]) : Infinity)
                || Infinity;
            const fit = fitting();
            if (learnLargestArea() || (fit && !sameFit(fit, fitted)))
                sizeAsQtWill();
        }
        return context;
    }

    // The game, once its program runs.
    let game = null;
    function drawAgain() {
        if (game && typeof game.blackjackDrawAgain === 'function')
            game.blackjackDrawAgain();
    }

    // Qt 6.4.2 for WebAssembly places the mouse wrongly on a scaled game: it
    // measures the pointer in the page's pixels but the windows in the
    // game's own, smaller ones, so any press farther out than the table's
    // unscaled size finds no window and is lost. Touches are placed right at
    // any scale. So the mouse's left button is handed to the game as a
    // touch of one finger: pressing, dragging with the button held and
    // releasing, in the page's pixels, as the browser reports a finger (a
    // pen too).
    // Moves without the button (hover) and the other buttons reach nothing.
    // Listened for on the way down to the canvas, before Qt's own listener,
    // which then never sees a mouse.
    //
    // Over the canvas lie the game's elements for screen readers
    // (platform/web/reader_table.cpp), and a reader acts on one with a click
    // of its own, which the element handles. Chromium sends a reader's
    // click with a press and a release of the mouse before it, all at once,
    // the press counting no click (its mousedown's detail is 0); Firefox
    // sends no pointer at all. A press is handed to the game only once its
    // mousedown shows it is the mouse's (or a pen's) own, and the click that
    // follows such a press never reaches the element: one press acts once.
    function mouseAsTouch(screen, target) {
        let pressed = null;
        // A press waiting for its mousedown.
        let held = null;
        let clickAfterPress = false;
        function touchEvent(type, event, ended) {
            const touch = { identifier: 1, screenX: event.screenX, screenY: event.screenY,
                            clientX: event.clientX, clientY: event.clientY,
                            pageX: event.pageX, pageY: event.pageY };
            const touches = ended ? [] : [touch];
            const synthetic = new Event(type, { bubbles: true, cancelable: true });
            Object.defineProperties(synthetic, {
                touches: { value: touches },
                targetTouches: { value: touches },
                changedTouches: { value: [touch] },
                ctrlKey: { value: event.ctrlKey },
                shiftKey: { value: event.shiftKey },
                altKey: { value: event.altKey },
                metaKey: { value: event.metaKey },
            });
            target.dispatchEvent(synthetic);
        }
        function press(event) {
            held = null;
            pressed = event.pointerId;
            try {
                target.setPointerCapture(event.pointerId);
            } catch (error) {
                // A pointer the browser no longer knows: the press still counts.
            }
            touchEvent('touchstart', event, false);
        }
        function handle(event) {
            // A pen, which Qt 6.4.2 takes neither as a mouse nor as a touch,
            // is handed on the same way.
            if (event.pointerType !== 'mouse' && event.pointerType !== 'pen')
                return;
            event.stopPropagation();
            if (held && event.pointerId === held.pointerId && event.type !== 'pointerdown')
                press(held);
            if (event.type === 'pointerdown' && event.button === 0 && pressed === null) {
                held = event;
                // A browser that sends no mousedown: the press is the game's.
                setTimeout(() => {
                    if (held === event)
                        press(event);
                });
            } else if (event.pointerId === pressed) {
                if (event.type === 'pointermove') {
                    touchEvent('touchmove', event, false);
                } else if (event.type === 'pointerup' || event.type === 'pointercancel') {
                    pressed = null;
                    touchEvent(event.type === 'pointerup' ? 'touchend' : 'touchcancel', event, true);
                    // Its click comes at once, if at all.
                    clickAfterPress = true;
                    setTimeout(() => { clickAfterPress = false; });
                }
            }
        }
        for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel',
                            'pointerenter', 'pointerleave', 'pointerover', 'pointerout'])
            screen.addEventListener(type, handle, { capture: true });
        // The mouse's own events are listened for on the document, not on
        // the game's area: Firefox tells readers that whatever lies in an
        // element listening for clicks can be clicked, and they say so.
        document.addEventListener('mousedown', (event) => {
            if (!held || !screen.contains(event.target))
                return;
            if (event.detail === 0) {
                // A reader's click: the element acts on it.
                held = null;
                return;
            }
            press(held);
            // The game, not the browser, decides where the focus goes.
            event.preventDefault();
        }, { capture: true });
        document.addEventListener('click', (event) => {
            if (!clickAfterPress || !screen.contains(event.target))
                return;
            clickAfterPress = false;
            event.stopPropagation();
            event.preventDefault();
        }, { capture: true });
    }

    // A finger on the elements for screen readers touches the game beneath
    // them, as on the canvas, and nothing else: no mouse events or click
    // follow it. VoiceOver's double tap on iPhone and iPad is such a touch,
    // at the element's middle.
    function touchesThroughReaderElements(screen, target) {
        const copy = (list) => Array.from(list, (touch) => ({
            identifier: touch.identifier, screenX: touch.screenX, screenY: touch.screenY,
            clientX: touch.clientX, clientY: touch.clientY, pageX: touch.pageX,
            pageY: touch.pageY }));
        function handle(event) {
            if (event.target === target || !event.isTrusted)
                return;
            event.stopPropagation();
            event.preventDefault();
            const touches = copy(event.touches);
            const handed = new Event(event.type, { bubbles: true, cancelable: true });
            Object.defineProperties(handed, {
                touches: { value: touches },
                targetTouches: { value: touches },
                changedTouches: { value: copy(event.changedTouches) },
                ctrlKey: { value: event.ctrlKey },
                shiftKey: { value: event.shiftKey },
                altKey: { value: event.altKey },
                metaKey: { value: event.metaKey },
            });
            target.dispatchEvent(handed);
        }
        for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
            screen.addEventListener(type, handle, { capture: true, passive: false });
    }

    // The game's keys are the game's wherever the page's focus is while it
    // plays: on the element of the game that holds them (where the game's
    // elements for readers put it), on the canvas, or on the page itself
    // after a screen reader's browse mode or a click elsewhere moved it. Qt
    // listens on the canvas: a key meant for the game elsewhere is handed to
    // it there, and whatever the game does with it (keeping it from the
    // browser) is done to the key itself. Tab is always the game's: it never
    // takes the player out to the browser's toolbar.
    //
    // A modifier key's own press and release: a browser says the key is down
    // while it is pressed (altKey is true as Alt goes down, false as it comes
    // up), and Qt 6.4.2 for WebAssembly passes that on, while Qt's widgets
    // expect the state from before the key, as a desktop reports it. The menu
    // bar then never takes Alt pressed and released alone. So such a key is
    // handed on with its own modifier the other way round.
    //
    // A key the browser cannot name is handed on the same way, under the name
    // of the key it is: WebKitGTK (GNOME Web) names Shift+Tab "Unidentified",
    // from a keyboard too, which Qt takes for the letter U.
    const modifierOfKey = { Alt: 'altKey', Control: 'ctrlKey', Shift: 'shiftKey', Meta: 'metaKey' };
    const nameOfUnnamedKey = { Tab: 'Tab' };
    function keysToTheGame(target) {
        function handle(event) {
            if (!event.isTrusted || state !== 'playing')
                return;
            const own = modifierOfKey[event.key];
            const named = event.key === 'Unidentified' ? nameOfUnnamedKey[event.code] : undefined;
            if (event.target === target && !own && !named)
                return;
            event.stopPropagation();
            const init = { key: named || event.key, code: event.code, location: event.location,
                           repeat: event.repeat, altKey: event.altKey, ctrlKey: event.ctrlKey,
                           shiftKey: event.shiftKey, metaKey: event.metaKey,
                           bubbles: true, cancelable: true };
            if (own)
                init[own] = !event[own];
            const handed = new KeyboardEvent(event.type, init);
            for (const legacy of ['keyCode', 'which', 'charCode'])
                Object.defineProperty(handed, legacy, { value: event[legacy] });
            if (!target.dispatchEvent(handed) || (named || event.key) === 'Tab')
                event.preventDefault();
        }
        document.addEventListener('keydown', handle, { capture: true });
        document.addEventListener('keyup', handle, { capture: true });
    }

    // The page lays the game out in one of two ways and scales it to fit
    // (platform/web/page_layout.hpp places the elements):
    //  - usual: the desktop's table, its 679 x 400 felt under its menu bar
    //    of 19 (the game's fonts at 96 dpi), scaled as a whole to fill the
    //    page in its proportions. Where the scale would leave the menu titles
    //    less than 24 CSS pixels tall (the smallest target a hand can be asked
    //    to hit, WCAG 2.5.8), the menu bar is made taller in the table's
    //    pixels, and the table a little smaller to give it room; on a page
    //    of 568 x 320 or more everything else is then larger than that.
    //  - tall: for a page taller than wide, where the usual table would leave
    //    its buttons (33 pixels tall) less than 44 CSS pixels, a finger's
    //    comfortable size: one column as wide and as tall as the page, at a
    //    scale near 1. The scale puts a column 360 pixels wide across the
    //    page, but never leaves the game's smallest text (the buttons' 11-pixel
    //    captions) under 10 CSS pixels, nor grows beyond 4/3 (a tablet's
    //    column widens instead); the column needs 352 x 498 of the table's
    //    pixels, its menu bar of 44 included.
    // Qt paints every window `scale` times larger (QT_SCALE_FACTOR), at the
    // screen's density times that scale, so the pictures stay sharp. The
    // canvas, which Qt takes as its screen and fills with the table, is made
    // the table's size at that scale, in the middle of the page. Qt takes the
    // scale the game starts at from QT_SCALE_FACTOR; when the page changes
    // size (a window resized, a phone turned) the game is asked to lay itself
    // out and draw itself at the new one (blackjackScaleTo).
    const usualTable = Object.freeze({ width: 679, height: 400, menuBar: 19, buttonHeight: 33 });
    const tallColumn = Object.freeze({ width: 352, height: 498, menuBar: 44, designWidth: 360,
                                       smallestScale: 10 / 11, largestScale: 4 / 3 });
    const smallestTarget = 24;
    const comfortableTarget = 44;
    // The fit the canvas was last sized for: { layout, scale, width, height,
    // menuBar, left, top } (the canvas's size and place in CSS pixels, the
    // menu bar's height in the table's pixels, 0 for its own).
    let fitted = null;
    // The screen's pixels per CSS pixel the canvas was last sized for.
    let density = 0;
    // The most pixels a side of the canvas may have: Qt draws the table
    // window as one texture of the table context, whose size the graphics
    // card limits. Known once the context is made.
    let largestCanvas = Infinity;
    // ... and the most pixels in all: a browser draws a larger WebGL canvas
    // at fewer pixels, stretched. Learnt when the canvas first gets fewer.
    let largestArea = Infinity;
    // The context Qt draws the table with (makeTableContext()).
    let tableContext = null;
    let refit = () => {};
    // Qt reads the screen's density from window.devicePixelRatio, and paints
    // the table at that density times its scale. Its painter paints nothing
    // smaller than a pixel for each of the table's, and draws the table
    // unscaled and cut off instead: so where the table is smaller on the
    // screen than its own size in pixels (a small window at a density of 1
    // or 1.25), Qt is told the density at which it paints exactly one pixel
    // for each of the table's, and the browser shows the canvas's pixels
    // smaller, as it shows any picture larger than its box. Everywhere else
    // Qt is told the screen's own density.
    function ownProperty(name) {
        for (let object = window; object; object = Object.getPrototypeOf(object)) {
            const property = Object.getOwnPropertyDescriptor(object, name);
            if (property)
                return property;
        }
        return null;
    }
    const screenDensity = ownProperty('devicePixelRatio');
    function screenRatio() {
        return screenDensity && screenDensity.get ? screenDensity.get.call(window)
            : window.devicePixelRatio;
    }
    function ratioForQt() {
        const ratio = screenRatio();
        // A hair over, so that the canvas's pixels (the CSS size times this,
        // cut to whole pixels) are not one short.
        return fitted && ratio * fitted.scale < 1 ? (1 + 1e-9) / fitted.scale : ratio;
    }
    if (screenDensity && screenDensity.get && screenDensity.configurable) {
        Object.defineProperty(window, 'devicePixelRatio', {
            configurable: true, enumerable: screenDensity.enumerable, get: ratioForQt,
        });
    }
    // The table's size on the page is whole CSS pixels, and where the
    // screen's density allows it within a few of them (a density of 2.625
    // takes multiples of 8), whole pixels of the screen too: the table then
    // covers the canvas to its last pixel, and the canvas is shown pixel for
    // pixel.
    const fewPixels = 16;
    function wholeOnScreen(cssPixels) {
        const pixels = cssPixels * screenRatio();
        return Math.abs(pixels - Math.round(pixels)) < 1e-6;
    }
    // The first size from `from`, a CSS pixel at a time in the direction
    // `step` and short of `end`, that is whole on the screen; `from` itself
    // when there is none.
    function wholeFrom(from, step, end) {
        for (let size = from; step > 0 ? size < end : size > end; size += step) {
            if (wholeOnScreen(size))
                return size;
        }
        return from;
    }
    // The table as large as the page lets it be in its proportions, its
    // menu bar tall enough for a finger.
    function usualFit(room) {
        let menuBar = usualTable.menuBar;
        // A taller menu bar makes the table smaller, which may ask for a
        // taller one still; a few rounds settle it.
        for (let round = 0; ; ++round) {
            const high = usualTable.height + menuBar;
            const widest = Math.floor(Math.min(room.width, room.height * usualTable.width / high));
            const width = wholeFrom(widest, -1, Math.max(widest - fewPixels, 0));
            const scale = width / usualTable.width;
            const needed = Math.ceil(smallestTarget / scale - 1e-9);
            if (needed > menuBar && round < 8) {
                menuBar = needed;
                continue;
            }
            // At least the table's height: Qt reads the canvas's size in
            // whole CSS pixels, and the table's own colour fills what lies
            // below its felt.
            const tableHeight = Math.ceil(high * width / usualTable.width);
            const height = wholeFrom(tableHeight, 1,
                                     Math.min(tableHeight + fewPixels, room.height + 1));
            return { layout: 'usual', scale, width, height,
                     menuBar: menuBar === usualTable.menuBar ? 0 : menuBar };
        }
    }
    // The column over the page's whole width and height.
    function tallFit(room) {
        const scale = Math.min(Math.max(room.width / tallColumn.designWidth,
                                        tallColumn.smallestScale),
                               tallColumn.largestScale, room.height / tallColumn.height);
        // Whole pixels of the table across: the table's window then covers
        // the canvas to its last column.
        const across = Math.max(tallColumn.width, Math.floor(room.width / scale));
        const widest = Math.floor(Math.min(room.width, across * scale));
        const width = wholeFrom(widest, -1, Math.max(widest - fewPixels, 0));
        const height = wholeFrom(Math.floor(room.height), -1,
                                 Math.max(Math.floor(room.height) - fewPixels, 0));
        return { layout: 'tall', scale: width / across, width, height,
                 menuBar: tallColumn.menuBar };
    }
    function fitting() {
        const screen = document.getElementById('screen');
        const largest = largestCanvas / screenRatio();
        const room = { width: Math.min(screen.clientWidth, largest),
                       height: Math.min(screen.clientHeight, largest) };
        const shrink = Math.sqrt(largestArea / (room.width * room.height)) / screenRatio();
        if (shrink < 1) {
            room.width = Math.floor(room.width * shrink);
            room.height = Math.floor(room.height * shrink);
        }
        if (!(room.width > 0 && room.height > 0))
            return null;
        const usual = usualFit(room);
        if (!(usual.scale > 0) || !Number.isFinite(usual.scale))
            return null;
        const fit = screen.clientHeight > screen.clientWidth &&
            usual.scale * usualTable.buttonHeight < comfortableTarget ? tallFit(room) : usual;
        // In the middle of the page, a whole number of CSS pixels from its
        // edges and, where the density allows it within a few of them, of
        // the screen's pixels too, so that the canvas is shown pixel for
        // pixel.
        const middle = (room, size) => {
            const from = Math.max(0, Math.floor((room - size) / 2));
            return wholeFrom(from, -1, Math.max(from - fewPixels, -1));
        };
        fit.left = middle(screen.clientWidth, fit.width);
        fit.top = middle(screen.clientHeight, fit.height);
        return fit;
    }
    function sizeCanvas(fit) {
        fitted = fit;
        density = screenRatio();
        canvas.style.width = `${fit.width}px`;
        canvas.style.height = `${fit.height}px`;
        canvas.style.marginLeft = `${fit.left}px`;
        canvas.style.marginTop = `${fit.top}px`;
    }
    // Whether the canvas has just been given fewer pixels than it asked for;
    // the fit then keeps within what it got.
    function learnLargestArea() {
        const context = tableContext;
        if (!context || context.isContextLost())
            return false;
        const area = context.drawingBufferWidth * context.drawingBufferHeight;
        if (area >= canvas.width * canvas.height || area >= largestArea || area <= 0)
            return false;
        largestArea = area;
        return true;
    }
    function sameFit(a, b) {
        return a && b && a.layout === b.layout && a.scale === b.scale &&
            a.width === b.width && a.height === b.height && a.menuBar === b.menuBar &&
            a.left === b.left && a.top === b.top;
    }
    function fitCanvas(module) {
        const fit = fitting();
        if (!module.ENV || !fit)
            return;
        module.ENV.QT_SCALE_FACTOR = String(fit.scale);
        sizeCanvas(fit);
        // Listened for before Qt listens to the same events, so that Qt
        // measures the canvas at its new size. A change while the game
        // loads is taken as it starts (started(), which also lays the game
        // out as the page chose: `always`).
        refit = (always) => {
            const newFit = fitting();
            if (state !== 'playing' || !newFit ||
                (!always && sameFit(newFit, fitted) && screenRatio() === density) ||
                typeof module.blackjackScaleTo !== 'function')
                return;
            sizeCanvas(newFit);
            module.blackjackScaleTo(newFit.scale, newFit.layout === 'tall', newFit.menuBar);
            if (learnLargestArea())
                refit(true);
        };
        window.addEventListener('resize', () => refit());
        if (window.visualViewport)
            window.visualViewport.addEventListener('resize', () => refit());
        watchDensity();
    }
    // The page's density can change without a resize (the window moved to
    // a screen of another density), and not every browser tells a page so:
    // it is looked at a few times a second, which costs next to nothing.
    function watchDensity() {
        setInterval(() => {
            if (screenRatio() !== density)
                refit();
        }, 250);
    }

    function canKeepFiles() {
        return 'serviceWorker' in navigator && /^https?:$/.test(location.protocol);
    }

    async function registerWorker() {
        try {
            return await navigator.serviceWorker.register(new URL('service-worker.js', base));
        } catch (error) {
            // The game plays without it, only not offline.
            console.warn('Black Jack: no service worker:', error);
            return null;
        }
    }

    // Resolves to true when the page is reloading to take the new version.
    async function tookNewVersion() {
        // On a first visit there is nothing kept to replace: the worker is
        // registered once the game plays (started()), so that its download
        // of the game's files does not slow the game's own.
        if (!canKeepFiles() || !navigator.serviceWorker.controller)
            return false;
        const registration = await registerWorker();
        if (!registration)
            return false;
        const waiting = registration.waiting;
        if (!waiting)
            return false;
        const tookOver = await new Promise((resolve) => {
            navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true),
                                                     { once: true });
            waiting.addEventListener('statechange', () => {
                if (waiting.state === 'redundant')
                    resolve(false);
            });
            waiting.postMessage('skipWaiting');
        });
        if (tookOver)
            location.reload();
        return tookOver;
    }

    const megabytes = new Intl.NumberFormat('es', { minimumFractionDigits: 1,
                                                     maximumFractionDigits: 1 });
    function showReceived(received) {
        if (wasmBytes <= 0)
            return;
        progress.max = wasmBytes;
        progress.value = Math.min(received, wasmBytes);
        progressText.textContent = `${megabytes.format(Math.min(received, wasmBytes) / 1e6)} MB`
            + ` de ${megabytes.format(wasmBytes / 1e6)} MB`;
    }

    // Counts the bytes of the program as they arrive, from a copy of its
    // download: whatever goes wrong with it is the compiler's to tell.
    async function countReceived(copy) {
        const reader = copy.body.getReader();
        let received = 0;
        try {
            for (;;) {
                const { done, value } = await reader.read();
                if (done)
                    return;
                received += value.byteLength;
                showReceived(received);
            }
        } catch (error) {
            // The download itself failed or was stopped: the compile says so.
        }
    }

    // Compiles the program as it arrives. The browser's own response goes
    // to the compiler, and a copy of it is counted: only a response the
    // browser fetched itself, of the WebAssembly type, lets it keep the
    // compiled program for the next visit (Chromium keeps it beside the
    // service worker's copy of the file), so that a returning player's
    // browser does not compile it again.
    async function compileWasm(response) {
        showReceived(0);
        const streaming = typeof WebAssembly.compileStreaming === 'function' && response.body;
        const type = response.headers.get('Content-Type') || '';
        if (streaming && /^application\/wasm\b/i.test(type)) {
            countReceived(response.clone());
            return WebAssembly.compileStreaming(response);
        }
        if (!response.body) {
            const bytes = await response.arrayBuffer();
            showReceived(bytes.byteLength);
            return WebAssembly.compile(bytes);
        }
        // A server that sends another type: the bytes are counted on their
        // way to the compiler, under the right type, so that the browser
        // still compiles them while they download (though it cannot keep
        // what it compiled).
        const reader = response.body.getReader();
        let received = 0;
        const counted = new ReadableStream({
            async pull(controller) {
                const { done, value } = await reader.read();
                if (done) {
                    controller.close();
                    return;
                }
                received += value.byteLength;
                showReceived(received);
                controller.enqueue(value);
            },
            cancel(reason) {
                return reader.cancel(reason);
            },
        });
        const typed = new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
        if (typeof WebAssembly.compileStreaming === 'function')
            return WebAssembly.compileStreaming(typed);
        return WebAssembly.compile(await typed.arrayBuffer());
    }

    // Starts downloading the program: its script and its compiled module.
    // The abort stops both, should the browser turn out unable to run it.
    function download() {
        const abort = new AbortController();
        const fetchFile = async (name) => {
            const response = await fetch(new URL(name, base), { signal: abort.signal });
            if (!response.ok)
                throw new Error(`${response.status} ${response.statusText}: ${response.url}`);
            return response;
        };
        const files = Promise.all([
            fetchFile(`${program}.js`).then((response) => response.text()),
            fetchFile(`${program}.wasm`).then(compileWasm),
        ]);
        // Not waited for when aborted.
        files.catch(() => {});
        return { files, abort: () => abort.abort() };
    }

    async function load(files) {
        const [source, wasmModule] = await files;
        // Downloaded; the rest (starting Qt, laying the table) shows no bytes.
        progress.removeAttribute('value');
        progressText.textContent = 'Preparando la mesa…';

        // The program's script is built to define createQtAppInstance; run in
        // the global scope, as a <script> would, it does.
        (0, eval)(source);
        const createQtAppInstance = window.createQtAppInstance;
        if (typeof createQtAppInstance !== 'function')
            throw new Error(`${program}.js defines no createQtAppInstance`);

        return createQtAppInstance({
            // The module compiled above, instead of a second download.
            instantiateWasm(imports, successCallback) {
                WebAssembly.instantiate(wasmModule, imports)
                    .then((instance) => successCallback(instance, wasmModule), stopped);
                return {};
            },
            locateFile: (name) => new URL(name, base).href,
            print: (text) => console.log(text),
            printErr: (text) => console.warn(text),
            onAbort: stopped,
            quit(code, exception) {
                // Qt leaves main() with 0 and goes on running on its events.
                if (code !== 0)
                    stopped(exception || new Error(`exit code ${code}`));
            },
            preRun: [(module) => {
                game = module;
                module.qtContainerElements = [canvas];
                const screen = document.getElementById('screen');
                mouseAsTouch(screen, canvas);
                touchesThroughReaderElements(screen, canvas);
                keysToTheGame(canvas);
                module.qtFontDpi = 96;
                fitCanvas(module);
            }],
            mainScriptUrlOrBlob: new Blob([source], { type: 'text/javascript' }),
        });
    }

    function unsupported(missing) {
        document.getElementById('unsupported-reason').textContent =
            `Este navegador no puede abrir Black Jack: le falta ${missing}.`;
        show('unsupported');
    }

    async function start() {
        if (typeof WebAssembly !== 'object') {
            unsupported('WebAssembly');
            return;
        }
        show('loading');
        if (await tookNewVersion())
            return;
        // The manifest is named only now: while Chromium reads a manifest
        // (to offer installing the game as an app) it keeps the worker in
        // charge busy, and a new version would wait up to half a minute
        // longer to take over.
        const manifest = document.createElement('link');
        manifest.rel = 'manifest';
        manifest.setAttribute('href', 'manifest.webmanifest');
        document.head.append(manifest);
        // The page finishes loading first, and only then does the program
        // download: a download the page started keeps the page loading (in
        // Chromium) until it ends. A screen reader takes the page's end of
        // loading as a new page and reads it from its own cursor, in browse
        // mode; coming as the table shows, on a busy machine, that reading
        // would go through the table and leave the player in browse mode.
        // Loaded first, a reader reads the loading panel, and the game's
        // focus comes after (platform/web/reader_table.cpp).
        if (document.readyState !== 'complete')
            await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
        // The program downloads while the browser makes the table's WebGL;
        // without WebGL the game cannot start, and the download stops.
        const downloads = download();
        if (!makeTableContext()) {
            downloads.abort();
            unsupported('WebGL');
            return;
        }
        // Whatever fails before the table shows is told as a failed load
        // (the program's own crashes come through onAbort).
        try {
            await load(downloads.files);
        } catch (error) {
            if (state === 'playing')
                stopped(error);
            else
                failedToLoad(error);
        }
    }

    start();
})();
