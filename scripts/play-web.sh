#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the browser game once (scripts/build-web.sh) and serves it on this
# machine, for playing in a browser; Ctrl+C stops the server.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dist=$root/build/web/dist
if [[ ! -f $dist/index.html ]]; then
    "$root/scripts/build-web.sh"
fi
# The server's first line is its address; what follows is left to the terminal.
python3 "$root/web/serve.py" --quiet "$dist" | {
    read -r address
    echo "Abre $address en tu navegador (Ctrl+C para terminar)."
    cat
}
