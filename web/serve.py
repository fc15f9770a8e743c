#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the browser game's folder on this machine, for playing and tests.

    serve.py [--port N] [--quiet] <folder>

Listens on 127.0.0.1 only, on a free port unless given one, and prints its
address (http://127.0.0.1:PORT/) as the first line of its output, so that
whoever started it can read where to go. Every file goes out with the type a
browser needs for it (WebAssembly is compiled while it downloads only when
served as application/wasm) and "Cache-Control: no-cache", so that a rebuilt
game is seen at the next load. Python's own request handler keeps every path
inside the folder.
"""

import argparse
import functools
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".zip": "application/zip",
    "": "application/octet-stream",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = TYPES
    quiet = False

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that stops a download it no longer needs (the page was
        # reloaded) is no error of the server's.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Serves a folder on 127.0.0.1.")
    parser.add_argument("folder", help="the folder to serve (build/web/dist)")
    parser.add_argument("--port", type=int, default=0, help="the port (default: a free one)")
    parser.add_argument("--quiet", action="store_true", help="no line for each request")
    arguments = parser.parse_args()
    if not os.path.isdir(arguments.folder):
        parser.error(f"no folder {arguments.folder}")

    Handler.quiet = arguments.quiet
    handler = functools.partial(Handler, directory=os.path.abspath(arguments.folder))
    server = Server(("127.0.0.1", arguments.port), handler)
    try:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
