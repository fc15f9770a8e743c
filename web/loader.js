// SPDX-License-Identifier: GPL-3.0-or-later
//
// Starts the game in the page, in place of Qt's own qtloader.js: checks that
// the browser can run it, lets a waiting new version of the service worker
// take over (only here, before any of the game's files are loaded, so that a
// game never mixes files of two versions), downloads the program while the
// page shows how much of it has arrived, and starts it on the canvas.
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
        canvas.focus({ preventScroll: true });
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

    // Qt draws with WebGL and runs as WebAssembly; without either the page
    // says so instead of downloading a program that cannot start.
    function missingFeature() {
        if (typeof WebAssembly !== 'object')
            return 'WebAssembly';
        try {
            const gl = document.createElement('canvas').getContext('webgl');
            if (gl) {
                // Browsers allow few live contexts; this one was only a test.
                const loser = gl.getExtension('WEBGL_lose_context');
                if (loser)
                    loser.loseContext();
                return null;
            }
        } catch (error) {
            // A browser that throws here has no WebGL to give.
        }
        return 'WebGL';
    }

    // Resolves to true when the page is reloading to take the new version.
    async function tookNewVersion() {
        if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol))
            return false;
        let registration;
        try {
            registration = await navigator.serviceWorker.register(new URL('service-worker.js', base));
        } catch (error) {
            // The game plays without it, only not offline.
            console.warn('Black Jack: no service worker:', error);
            return false;
        }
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

    async function fetchFile(name) {
        const response = await fetch(new URL(name, base));
        if (!response.ok)
            throw new Error(`${response.status} ${response.statusText}: ${response.url}`);
        return response;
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

    // Compiles the program as it arrives, counting the bytes on their way
    // to the compiler.
    async function compileWasm(response) {
        let received = 0;
        showReceived(0);
        if (!response.body) {
            const bytes = await response.arrayBuffer();
            showReceived(bytes.byteLength);
            return WebAssembly.compile(bytes);
        }
        const reader = response.body.getReader();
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
        // The type is given here, so a server that sends another for the
        // .wasm file does not keep the browser from compiling while it downloads.
        const typed = new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
        if (typeof WebAssembly.compileStreaming === 'function')
            return WebAssembly.compileStreaming(typed);
        return WebAssembly.compile(await typed.arrayBuffer());
    }

    async function load() {
        const [source, wasmModule] = await Promise.all([
            fetchFile(`${program}.js`).then((response) => response.text()),
            fetchFile(`${program}.wasm`).then(compileWasm),
        ]);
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
                module.qtContainerElements = [canvas];
                module.qtFontDpi = 96;
                // The whole game is scaled so that the table (685 x 453 CSS
                // pixels at scale 1, with its frame) fills the page, keeping
                // its proportions; Qt paints it at the screen's density times
                // that scale, so the pictures stay sharp.
                const fit = Math.min(canvas.clientWidth / 690, canvas.clientHeight / 458);
                if (module.ENV && fit > 0 && Number.isFinite(fit))
                    module.ENV.QT_SCALE_FACTOR = String(Math.round(fit * 100) / 100);
            }],
            mainScriptUrlOrBlob: new Blob([source], { type: 'text/javascript' }),
        });
    }

    async function start() {
        const missing = missingFeature();
        if (missing) {
            document.getElementById('unsupported-reason').textContent =
                `Este navegador no puede abrir Black Jack: le falta ${missing}.`;
            show('unsupported');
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
        // Whatever fails before the table shows is told as a failed load
        // (the program's own crashes come through onAbort).
        try {
            await load();
        } catch (error) {
            if (state === 'playing')
                stopped(error);
            else
                failedToLoad(error);
        }
    }

    start();
})();
