# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the web scripts: sets up Debian's emscripten the way Qt for
# WebAssembly looks for it. Qt's CMake insists on an emsdk: it reads
# $EMSDK/.emscripten for EMSCRIPTEN_ROOT and runs the compilers from there,
# so a small folder laid out as an emsdk points into Debian's package
# (/usr/share/emscripten). Emscripten's link runs Node.js scripts that need
# Debian's Node.js modules (acorn, ...) even where node is not Debian's.
web_env() {
    local cache=$1
    export EMSCRIPTEN=/usr/share/emscripten
    export EMSDK="$cache/emsdk"
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    local tools="$EMSDK/upstream/emscripten"
    if [[ ! -x "$tools/em++" ]]; then
        mkdir -p "$tools"
        printf '%s\n' "EMSCRIPTEN_ROOT = 'upstream/emscripten'" >"$EMSDK/.emscripten"
        local name
        for name in emcc em++ emar emranlib emcmake emconfigure emmake em-config emsize; do
            ln -sfn "/usr/bin/$name" "$tools/$name"
        done
        ln -sfn "$EMSCRIPTEN/cmake" "$tools/cmake"
        ln -sfn "$EMSCRIPTEN/emscripten-version.txt" "$tools/emscripten-version.txt"
    fi
}
