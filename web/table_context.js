// SPDX-License-Identifier: GPL-3.0-or-later
//
// The WebGL context Qt draws the table with, kept through whatever the GPU
// does. A browser takes a page's WebGL away when the GPU is reset, when its
// process crashes or restarts, or when a phone takes the memory back from a
// tab in the background: whatever was drawn with it is gone, pictures,
// shaders and buffers, and Qt 6.4 never makes them again, so the table would
// stay blank for good. Qt therefore draws through a stand-in of the context
// that notes what each of Qt's objects is made of. When the browser gives
// the context back, the stand-in makes every object again in it; when it
// gives none back within a few seconds, in the context of a new canvas laid
// exactly over the old one, which keeps the keys, the clicks and the place
// on the page. Then the game draws every window again, whole (drawAgain):
// the game itself never stopped, so the hand, the money, the focus and the
// windows are as they were, and nothing is told to a screen reader.
//
//   blackjackTableContext(canvas, attributes, drawAgain)
//
// makes the canvas's WebGL context with `attributes` and returns the
// stand-in, which the canvas also gives to whoever asks it for a WebGL
// context from then on (Qt does); null when the browser has no WebGL.
'use strict';

(function () {
    // How long the browser has to give a lost context back before a new
    // canvas takes over.
    const waitForRestore = 3000;
    // Tried again as long as no new context can be made.
    const retryNewContext = 2000;

    const ARRAY_BUFFER = 0x8892;
    const ELEMENT_ARRAY_BUFFER = 0x8893;
    const FRAMEBUFFER = 0x8D40;
    const RENDERBUFFER = 0x8D41;
    const TEXTURE0 = 0x84C0;
    const TEXTURE_CUBE_MAP = 0x8513;
    const CUBE_FACES_FIRST = 0x8515;
    const CUBE_FACES_LAST = 0x851A;

    // Calls that change the context's own settings, by a key naming what
    // each one sets: the last call for each key is made again.
    const settingKeys = {
        enable: (args) => `cap:${args[0]}`,
        disable: (args) => `cap:${args[0]}`,
        pixelStorei: (args) => `pixelStorei:${args[0]}`,
        hint: (args) => `hint:${args[0]}`,
        blendColor: () => 'blendColor',
        blendEquation: () => 'blendEquation',
        blendEquationSeparate: () => 'blendEquation',
        blendFunc: () => 'blendFunc',
        blendFuncSeparate: () => 'blendFunc',
        colorMask: () => 'colorMask',
        cullFace: () => 'cullFace',
        depthFunc: () => 'depthFunc',
        depthMask: () => 'depthMask',
        depthRange: () => 'depthRange',
        frontFace: () => 'frontFace',
        lineWidth: () => 'lineWidth',
        polygonOffset: () => 'polygonOffset',
        sampleCoverage: () => 'sampleCoverage',
        scissor: () => 'scissor',
        viewport: () => 'viewport',
        clearColor: () => 'clearColor',
        clearDepth: () => 'clearDepth',
        clearStencil: () => 'clearStencil',
        stencilFunc: () => 'stencilFunc',
        stencilFuncSeparate: (args) => `stencilFunc:${args[0]}`,
        stencilMask: () => 'stencilMask',
        stencilMaskSeparate: (args) => `stencilMask:${args[0]}`,
        stencilOp: () => 'stencilOp',
        stencilOpSeparate: (args) => `stencilOp:${args[0]}`,
        vertexAttrib1f: (args) => `vertexAttrib:${args[0]}`,
        vertexAttrib2f: (args) => `vertexAttrib:${args[0]}`,
        vertexAttrib3f: (args) => `vertexAttrib:${args[0]}`,
        vertexAttrib4f: (args) => `vertexAttrib:${args[0]}`,
        vertexAttrib1fv: (args) => `vertexAttrib:${args[0]}`,
        vertexAttrib2fv: (args) => `vertexAttrib:${args[0]}`,
        vertexAttrib3fv: (args) => `vertexAttrib:${args[0]}`,
        vertexAttrib4fv: (args) => `vertexAttrib:${args[0]}`,
    };

    // Arguments kept for later: arrays are copied, since the program's
    // memory they look into changes.
    function copied(args) {
        return args.map((arg) => (ArrayBuffer.isView(arg) ? arg.slice() : arg));
    }

    function bytesOf(data) {
        if (ArrayBuffer.isView(data))
            return new Uint8Array(data.buffer, data.byteOffset, data.byteLength).slice();
        if (data instanceof ArrayBuffer)
            return new Uint8Array(data).slice();
        return null;
    }

    function keepTableContext(canvas, attributes, drawAgain) {
        const ownGetContext = canvas.getContext;
        let gl;
        try {
            gl = ownGetContext.call(canvas, 'webgl', attributes);
        } catch (error) {
            gl = null;
        }
        if (!gl)
            return null;
        // The canvas's own context, which it hands out again and again.
        const first = gl;

        // The canvas drawn on now: the page's own, or the one laid over it,
        // which takes the page's canvas's size (follow).
        let screen = canvas;
        const noFollow = () => {};
        let follow = noFollow;
        let lost = false;
        let waiting = null;
        // Each of Qt's objects is a stand-in with a record of what it is made
        // of; `real` is the browser's object in the context of now.
        const records = new WeakMap();
        const standInOf = new WeakMap();
        const alive = new Set();
        // Made anew with every new context: uniform locations look
        // themselves up again.
        let generation = 0;

        const defaultArrays = { attribs: new Map(), elements: null };
        const bound = {
            arrayBuffer: null, framebuffer: null, renderbuffer: null, program: null,
            arrays: null, activeTexture: TEXTURE0, textures: new Map(),
        };
        const settings = new Map();
        const extensions = new Map();

        function arrays() {
            return bound.arrays || defaultArrays;
        }

        function attrib(index) {
            const state = arrays();
            if (!state.attribs.has(index))
                state.attribs.set(index,
                                  { pointer: null, buffer: null, enabled: false, divisor: 0 });
            return state.attribs.get(index);
        }

        // A stand-in is of the browser's own kind (emscripten tells the kinds
        // apart), even when the context it was made in was lost just then.
        const kinds = {
            buffer: 'WebGLBuffer', texture: 'WebGLTexture', shader: 'WebGLShader',
            program: 'WebGLProgram', framebuffer: 'WebGLFramebuffer',
            renderbuffer: 'WebGLRenderbuffer', location: 'WebGLUniformLocation',
            arrays: 'WebGLVertexArrayObjectOES',
        };
        function standIn(kind, real, fields) {
            const type = window[kinds[kind]];
            const prototype = real ? Object.getPrototypeOf(real)
                : (type && type.prototype) || Object.prototype;
            const object = Object.create(prototype);
            const record = Object.assign({ kind, real, deleted: false }, fields);
            records.set(object, record);
            if (real)
                standInOf.set(real, object);
            if (kind !== 'location')
                alive.add(record);
            record.object = object;
            return object;
        }

        function realOf(record) {
            if (record.kind === 'location' && record.generation !== generation) {
                record.generation = generation;
                const program = realOf(record.program);
                record.real = program ? gl.getUniformLocation(program, record.name) : null;
            }
            return record.real;
        }

        function unwrapped(arg) {
            const record = records.get(arg);
            return record ? realOf(record) : arg;
        }

        function wrapped(result) {
            if (result && typeof result === 'object')
                return standInOf.get(result) || result;
            return result;
        }

        function recordOf(object) {
            return object ? records.get(object) || null : null;
        }

        function textureTarget(target) {
            const face = target >= CUBE_FACES_FIRST && target <= CUBE_FACES_LAST;
            return face ? TEXTURE_CUBE_MAP : target;
        }

        function boundTexture(target) {
            return bound.textures.get(`${bound.activeTexture}:${textureTarget(target)}`) || null;
        }

        function forget(record) {
            if (!record)
                return;
            record.deleted = true;
            alive.delete(record);
            if (bound.arrayBuffer === record)
                bound.arrayBuffer = null;
            if (bound.framebuffer === record)
                bound.framebuffer = null;
            if (bound.renderbuffer === record)
                bound.renderbuffer = null;
            if (bound.arrays === record)
                bound.arrays = null;
            for (const [key, texture] of bound.textures) {
                if (texture === record)
                    bound.textures.delete(key);
            }
            if (arrays().elements === record)
                arrays().elements = null;
        }

        // What the calls Qt makes build, noted as they are made (whether or
        // not the context is lost just then); `args` are the stand-ins.
        const notes = {
            createBuffer: (args, real) =>
                standIn('buffer', real, { target: 0, data: null, size: 0, usage: 0 }),
            createTexture: (args, real) =>
                standIn('texture', real, { target: 0, levels: new Map(), params: new Map() }),
            createShader: (args, real) =>
                standIn('shader', real, { type: args[0], source: null, compiled: false }),
            createProgram: (args, real) => standIn('program', real, {
                shaders: new Set(), attribs: new Map(), linked: false, uniforms: new Map(),
            }),
            createFramebuffer: (args, real) =>
                standIn('framebuffer', real, { attachments: new Map() }),
            createRenderbuffer: (args, real) => standIn('renderbuffer', real, { storage: null }),
            deleteBuffer: (args) => forget(recordOf(args[0])),
            deleteTexture: (args) => forget(recordOf(args[0])),
            deleteShader: (args) => forget(recordOf(args[0])),
            deleteProgram: (args) => forget(recordOf(args[0])),
            deleteFramebuffer: (args) => forget(recordOf(args[0])),
            deleteRenderbuffer: (args) => forget(recordOf(args[0])),
            bindBuffer(args) {
                const record = recordOf(args[1]);
                if (record && !record.target)
                    record.target = args[0];
                if (args[0] === ARRAY_BUFFER)
                    bound.arrayBuffer = record;
                else if (args[0] === ELEMENT_ARRAY_BUFFER)
                    arrays().elements = record;
            },
            bufferData(args) {
                const record = args[0] === ARRAY_BUFFER ? bound.arrayBuffer : arrays().elements;
                if (!record)
                    return;
                record.data = typeof args[1] === 'number' ? null : bytesOf(args[1]);
                record.size = typeof args[1] === 'number' ? args[1] : 0;
                record.usage = args[2];
            },
            bufferSubData(args) {
                const record = args[0] === ARRAY_BUFFER ? bound.arrayBuffer : arrays().elements;
                const bytes = bytesOf(args[2]);
                if (!record || !bytes)
                    return;
                if (!record.data)
                    record.data = new Uint8Array(record.size);
                const room = Math.max(0, record.data.length - args[1]);
                record.data.set(bytes.subarray(0, room), args[1]);
            },
            activeTexture(args) {
                bound.activeTexture = args[0];
            },
            bindTexture(args) {
                const record = recordOf(args[1]);
                if (record && !record.target)
                    record.target = args[0];
                bound.textures.set(`${bound.activeTexture}:${args[0]}`, record);
            },
            texImage2D(args) {
                const record = boundTexture(args[0]);
                if (!record)
                    return;
                // The size and kind of each level; what it shows is drawn
                // again by the game.
                let size;
                if (args.length >= 9) {
                    size = [args[2], args[3], args[4], args[5], args[6], args[7]];
                } else {
                    const source = args[5] || {};
                    const width = source.videoWidth || source.naturalWidth || source.width || 0;
                    const height = source.videoHeight || source.naturalHeight || source.height || 0;
                    size = [args[2], width, height, 0, args[3], args[4]];
                }
                record.levels.set(`${args[0]}:${args[1]}`, [args[0], args[1], size]);
            },
            copyTexImage2D(args) {
                const record = boundTexture(args[0]);
                if (record) {
                    // Its format is the internal one, of bytes.
                    const size = [args[2], args[5], args[6], args[7], args[2], 0x1401];
                    record.levels.set(`${args[0]}:${args[1]}`, [args[0], args[1], size]);
                }
            },
            texParameteri(args) {
                const record = boundTexture(args[0]);
                if (record)
                    record.params.set(args[1], ['texParameteri', args[2]]);
            },
            texParameterf(args) {
                const record = boundTexture(args[0]);
                if (record)
                    record.params.set(args[1], ['texParameterf', args[2]]);
            },
            shaderSource(args) {
                const record = recordOf(args[0]);
                if (record)
                    record.source = args[1];
            },
            compileShader(args) {
                const record = recordOf(args[0]);
                if (record)
                    record.compiled = true;
            },
            attachShader(args) {
                const program = recordOf(args[0]);
                const shader = recordOf(args[1]);
                if (program && shader)
                    program.shaders.add(shader);
            },
            detachShader(args) {
                const program = recordOf(args[0]);
                if (program)
                    program.shaders.delete(recordOf(args[1]));
            },
            bindAttribLocation(args) {
                const program = recordOf(args[0]);
                if (program)
                    program.attribs.set(args[2], args[1]);
            },
            linkProgram(args) {
                const program = recordOf(args[0]);
                if (program) {
                    program.linked = true;
                    // Linking sets every uniform back to 0.
                    program.uniforms.clear();
                }
            },
            useProgram(args) {
                bound.program = recordOf(args[0]);
            },
            getUniformLocation(args, result) {
                const program = recordOf(args[0]);
                if (!result || !program)
                    return result;
                return standIn('location', result, { program, name: args[1], generation });
            },
            bindFramebuffer(args) {
                bound.framebuffer = recordOf(args[1]);
            },
            bindRenderbuffer(args) {
                bound.renderbuffer = recordOf(args[1]);
            },
            framebufferTexture2D(args) {
                if (bound.framebuffer)
                    bound.framebuffer.attachments.set(args[1],
                                                      ['framebufferTexture2D', args.slice()]);
            },
            framebufferRenderbuffer(args) {
                if (bound.framebuffer)
                    bound.framebuffer.attachments.set(args[1],
                                                      ['framebufferRenderbuffer', args.slice()]);
            },
            renderbufferStorage(args) {
                if (bound.renderbuffer)
                    bound.renderbuffer.storage = args.slice();
            },
            vertexAttribPointer(args) {
                const state = attrib(args[0]);
                state.pointer = args.slice();
                state.buffer = bound.arrayBuffer;
            },
            enableVertexAttribArray(args) {
                attrib(args[0]).enabled = true;
            },
            disableVertexAttribArray(args) {
                attrib(args[0]).enabled = false;
            },
            // The extensions' calls, by extension and name.
            'OES_vertex_array_object.createVertexArrayOES': (args, real) =>
                standIn('arrays', real, { attribs: new Map(), elements: null }),
            'OES_vertex_array_object.deleteVertexArrayOES': (args) => forget(recordOf(args[0])),
            'OES_vertex_array_object.bindVertexArrayOES'(args) {
                bound.arrays = recordOf(args[0]);
            },
            'ANGLE_instanced_arrays.vertexAttribDivisorANGLE'(args) {
                attrib(args[0]).divisor = args[1];
            },
        };

        function noteUniform(name, args) {
            const location = recordOf(args[0]);
            if (location && location.kind === 'location')
                location.program.uniforms.set(location, [name, copied(args.slice(1))]);
        }

        // One of the context's (or an extension's) calls, through the stand-in:
        // the browser's objects in, stand-ins out, and what it builds noted.
        function call(owner, key, name, args) {
            const note = notes[key];
            let result;
            if (/^create/.test(name) && note) {
                // Made whether or not the context is lost now: made again
                // with the rest when it comes back.
                return note(args, owner()[name](...args.map(unwrapped)));
            }
            result = owner()[name](...args.map(unwrapped));
            if (note) {
                const noted = note(args, result);
                if (name === 'getUniformLocation')
                    return noted;
            } else if (name.startsWith('uniform')) {
                noteUniform(name, args);
            } else if (settingKeys[name]) {
                settings.set(settingKeys[name](args), [name, copied(args)]);
            }
            if (Array.isArray(result))
                return result.map(wrapped);
            return wrapped(result);
        }

        const methods = new Map();
        function method(name) {
            if (!methods.has(name))
                methods.set(name, (...args) => call(() => gl, name, name, args));
            return methods.get(name);
        }

        function extension(name, real) {
            if (extensions.has(name)) {
                extensions.get(name).real = real;
                return extensions.get(name).object;
            }
            const entry = { real, object: null, own: new Map(), calls: new Map() };
            entry.object = new Proxy(real, {
                get(target, property) {
                    if (entry.own.has(property))
                        return entry.own.get(property);
                    const value = entry.real[property];
                    if (typeof value !== 'function')
                        return value;
                    if (!entry.calls.has(property)) {
                        entry.calls.set(property, (...args) =>
                            call(() => entry.real, `${name}.${String(property)}`, property, args));
                    }
                    return entry.calls.get(property);
                },
                set(target, property, value) {
                    entry.own.set(property, value);
                    return true;
                },
            });
            extensions.set(name, entry);
            return entry.object;
        }

        const own = new Map();
        const standInContext = new Proxy(gl, {
            get(target, property) {
                if (own.has(property))
                    return own.get(property);
                if (property === 'canvas')
                    return canvas;
                // Read as the page's canvas is sized: the one laid over it
                // has its size then, whatever the page has just asked for.
                if (property === 'drawingBufferWidth' || property === 'drawingBufferHeight')
                    follow();
                if (property === 'getExtension') {
                    return (name) => {
                        const real = gl.getExtension(name);
                        return real ? extension(name, real) : null;
                    };
                }
                const value = gl[property];
                return typeof value === 'function' ? method(property) : value;
            },
            set(target, property, value) {
                own.set(property, value);
                return true;
            },
            has(target, property) {
                return own.has(property) || property in gl;
            },
        });

        // Everything Qt had made, made again in the context of now, and the
        // context's settings and bindings as Qt left them.
        function makeAgain() {
            generation += 1;
            for (const [name, entry] of extensions) {
                const real = gl.getExtension(name);
                if (real)
                    entry.real = real;
            }
            const arraysExtension = extensions.get('OES_vertex_array_object');
            const instancing = extensions.get('ANGLE_instanced_arrays');
            const remade = (record, real) => {
                record.real = real;
                if (real)
                    standInOf.set(real, record.object);
            };
            const list = (kind) => [...alive].filter((record) => record.kind === kind);

            // Shaders still attached to a program are made again with it,
            // even when deleted since.
            const shaders = new Set(list('shader'));
            for (const program of list('program')) {
                for (const shader of program.shaders)
                    shaders.add(shader);
            }
            for (const shader of shaders) {
                remade(shader, gl.createShader(shader.type));
                if (shader.source !== null)
                    gl.shaderSource(shader.real, shader.source);
                if (shader.compiled)
                    gl.compileShader(shader.real);
            }
            for (const program of list('program')) {
                remade(program, gl.createProgram());
                for (const shader of program.shaders)
                    gl.attachShader(program.real, shader.real);
                for (const [name, index] of program.attribs)
                    gl.bindAttribLocation(program.real, index, name);
                if (program.linked)
                    gl.linkProgram(program.real);
                gl.useProgram(program.real);
                for (const [location, [name, args]] of program.uniforms)
                    gl[name](realOf(location), ...args);
            }
            for (const shader of shaders) {
                if (shader.deleted)
                    gl.deleteShader(shader.real);
            }
            for (const buffer of list('buffer')) {
                remade(buffer, gl.createBuffer());
                if (!buffer.target)
                    continue;
                gl.bindBuffer(buffer.target, buffer.real);
                if (buffer.data)
                    gl.bufferData(buffer.target, buffer.data, buffer.usage);
                else if (buffer.usage)
                    gl.bufferData(buffer.target, buffer.size, buffer.usage);
            }
            for (const texture of list('texture')) {
                remade(texture, gl.createTexture());
                if (!texture.target)
                    continue;
                gl.bindTexture(texture.target, texture.real);
                for (const [target, level, size] of texture.levels.values())
                    gl.texImage2D(target, level, ...size, null);
                for (const [parameter, [name, value]] of texture.params)
                    gl[name](texture.target, parameter, value);
            }
            for (const renderbuffer of list('renderbuffer')) {
                remade(renderbuffer, gl.createRenderbuffer());
                if (renderbuffer.storage) {
                    gl.bindRenderbuffer(RENDERBUFFER, renderbuffer.real);
                    gl.renderbufferStorage(...renderbuffer.storage);
                }
            }
            for (const framebuffer of list('framebuffer')) {
                remade(framebuffer, gl.createFramebuffer());
                gl.bindFramebuffer(FRAMEBUFFER, framebuffer.real);
                for (const [name, args] of framebuffer.attachments.values())
                    gl[name](...args.map(unwrapped));
            }
            const replayArrays = (state) => {
                for (const [index, attribute] of state.attribs) {
                    if (attribute.pointer) {
                        const buffer = attribute.buffer ? attribute.buffer.real : null;
                        gl.bindBuffer(ARRAY_BUFFER, buffer);
                        gl.vertexAttribPointer(...attribute.pointer);
                    }
                    if (attribute.divisor && instancing)
                        instancing.real.vertexAttribDivisorANGLE(index, attribute.divisor);
                    if (attribute.enabled)
                        gl.enableVertexAttribArray(index);
                    else
                        gl.disableVertexAttribArray(index);
                }
                gl.bindBuffer(ELEMENT_ARRAY_BUFFER, state.elements ? state.elements.real : null);
            };
            if (arraysExtension) {
                for (const state of list('arrays')) {
                    remade(state, arraysExtension.real.createVertexArrayOES());
                    arraysExtension.real.bindVertexArrayOES(state.real);
                    replayArrays(state);
                }
                arraysExtension.real.bindVertexArrayOES(null);
            }
            replayArrays(defaultArrays);

            for (const [name, args] of settings.values())
                gl[name](...args);
            gl.bindBuffer(ARRAY_BUFFER, bound.arrayBuffer ? bound.arrayBuffer.real : null);
            gl.bindFramebuffer(FRAMEBUFFER, bound.framebuffer ? bound.framebuffer.real : null);
            gl.bindRenderbuffer(RENDERBUFFER, bound.renderbuffer ? bound.renderbuffer.real : null);
            for (const [key, texture] of bound.textures) {
                const [unit, target] = key.split(':').map(Number);
                gl.activeTexture(unit);
                gl.bindTexture(target, texture ? texture.real : null);
            }
            gl.activeTexture(bound.activeTexture);
            gl.useProgram(bound.program ? bound.program.real : null);
            if (arraysExtension)
                arraysExtension.real.bindVertexArrayOES(bound.arrays ? bound.arrays.real : null);
        }

        function takeUp() {
            clearTimeout(waiting);
            waiting = null;
            lost = false;
            makeAgain();
            if (typeof drawAgain === 'function')
                drawAgain();
        }

        // A new canvas over the page's, of its size, where it is, that lets
        // every touch and click through to it.
        function laidOver() {
            const over = document.createElement('canvas');
            over.className = 'table-context';
            over.setAttribute('aria-hidden', 'true');
            Object.assign(over.style, { position: 'absolute', pointerEvents: 'none', margin: '0',
                                        border: '0', padding: '0' });
            const place = () => {
                if (over.width !== canvas.width)
                    over.width = canvas.width;
                if (over.height !== canvas.height)
                    over.height = canvas.height;
                const box = canvas.getBoundingClientRect();
                const parent = (over.offsetParent || canvas.parentNode).getBoundingClientRect();
                Object.assign(over.style, {
                    left: `${box.left - parent.left}px`, top: `${box.top - parent.top}px`,
                    width: `${box.width}px`, height: `${box.height}px`,
                });
            };
            canvas.parentNode.insertBefore(over, canvas.nextSibling);
            place();
            over.place = place;
            return over;
        }

        function takeNewCanvas() {
            waiting = null;
            if (!lost)
                return;
            const over = laidOver();
            let fresh = null;
            try {
                fresh = over.getContext('webgl', attributes);
            } catch (error) {
                fresh = null;
            }
            if (!fresh || fresh.isContextLost()) {
                over.remove();
                waiting = setTimeout(takeNewCanvas, retryNewContext);
                return;
            }
            console.warn('Black Jack: the browser did not give the table\'s WebGL back; '
                         + 'it is drawn on a new canvas');
            watch(over, false);
            if (screen !== canvas)
                screen.remove();
            screen = over;
            if (follow === noFollow) {
                // The page's canvas changes size and place with the page.
                const placeNow = () => follow();
                new MutationObserver(placeNow).observe(
                    canvas, { attributes: true, attributeFilter: ['width', 'height', 'style'] });
                if (typeof ResizeObserver === 'function')
                    new ResizeObserver(placeNow).observe(canvas);
                window.addEventListener('resize', placeNow);
                if (window.visualViewport)
                    window.visualViewport.addEventListener('resize', placeNow);
            }
            follow = over.place;
            gl = fresh;
            takeUp();
        }

        function watch(watched, isFirst) {
            watched.addEventListener('webglcontextlost', (event) => {
                if (watched !== screen)
                    return;
                // Asks the browser for the context back.
                event.preventDefault();
                lost = true;
                clearTimeout(waiting);
                waiting = setTimeout(takeNewCanvas, waitForRestore);
            });
            watched.addEventListener('webglcontextrestored', () => {
                if (watched === screen && lost)
                    takeUp();
            });
            if (isFirst) {
                // Qt, and whoever else asks the page's canvas for WebGL,
                // draws through the stand-in.
                canvas.getContext = function (type, options) {
                    const context = ownGetContext.call(canvas, type, options);
                    return context === first ? standInContext : context;
                };
            }
        }
        watch(canvas, true);
        return standInContext;
    }

    window.blackjackTableContext = keepTableContext;
})();
