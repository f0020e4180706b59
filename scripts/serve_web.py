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
import socket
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


class PlainHandler(http.server.SimpleHTTPRequestHandler):
    """A static host as it comes, for the tests and benchmarks of the site
    on one: no isolation headers, the default types, the browser's caching.
    It keeps the connections it serves in its server's `connections`, which
    StaticHost.stop() closes."""

    def setup(self):
        super().setup()
        with self.server.lock:
            self.server.connections.add(self.connection)

    def finish(self):
        with self.server.lock:
            self.server.connections.discard(self.connection)
        super().finish()

    def handle(self):
        try:
            super().handle()
        except OSError:
            pass  # closed by a stop, or by a page that went away

    def log_message(self, *args):
        pass


class StaticHost:
    """A folder served on 127.0.0.1 with `handler_class` (a PlainHandler),
    on one port that outlives a stop: the site's origin, and so what the
    browser keeps for it, stays the same."""

    def __init__(self, directory, handler_class=PlainHandler):
        self.directory = directory
        self.handler_class = handler_class
        self.port = 0
        self.httpd = None
        self.start()

    def start(self):
        self.httpd = start(self.directory, self.port, self.handler_class)
        self.httpd.connections = set()
        self.httpd.lock = threading.Lock()
        self.port = self.httpd.server_address[1]

    def stop(self):
        """Offline: nothing answers any more, not even on a connection the
        browser opened ahead."""
        if not self.httpd:
            return
        self.httpd.shutdown()
        self.httpd.server_close()
        with self.httpd.lock:
            for connection in self.httpd.connections:
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        self.httpd = None

    def url(self, path='index.html'):
        return f'http://127.0.0.1:{self.port}/{path}'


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
