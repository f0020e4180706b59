#!/usr/bin/env python3
"""Serves a folder (the web site) on 127.0.0.1 with the headers the game
needs: cross-origin isolation (its threads share memory, which browsers
allow only to isolated pages), the wasm type, and no caching.

    python3 scripts/serve_web.py [DIR] [--port N]
"""
import argparse
import functools
import http.server
import os
import sys
import threading


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.wasm': 'application/wasm',
        '.js': 'text/javascript',
        '.data': 'application/octet-stream',
        '.ttf': 'font/ttf',
    }

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cross-Origin-Resource-Policy', 'same-origin')
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, *args):
        if os.environ.get('BRIXEL_SERVE_LOG'):
            super().log_message(*args)


def start(directory, port=0, handler_class=SiteHandler):
    """Starts serving `directory` in a background thread (with `handler_class`,
    a SiteHandler); returns the server (server.server_address[1] is the port)."""
    handler = functools.partial(handler_class, directory=directory)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('directory', nargs='?', default='build/web/site')
    parser.add_argument('--port', type=int, default=8080)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.directory, 'index.html')):
        sys.exit(f'no index.html in {args.directory}: build the site first '
                 '(cmake --preset web && cmake --build --preset web)')
    server = start(args.directory, args.port)
    print(f'Serving {args.directory} at http://127.0.0.1:{server.server_address[1]}/ '
          '(Ctrl+C ends)', flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == '__main__':
    main()
