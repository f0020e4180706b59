#!/usr/bin/env python3
"""The published site on a plain static server (no isolation headers), in
headless Chromium: the first visit reloads once through the site's service
worker and the game starts isolated; the game is installable; with the
server stopped the next visit starts the game with the player's settings;
a new version of the site replaces the old one (and its cache) within one
reload and is what then runs offline. Where the worker cannot isolate the
page (no service workers; a browser that ignores the worker's headers) the
page says why and reloads at most once. On a phone held sideways the game
fills the screen, the first tap asks for the whole screen, and a tap removes
the block the rules predict; upright the page asks for the phone to be
turned.

    static_host.py SITE_DIR

Exit code 77 (skipped) when chromium is missing.
"""
import json
import os
import posixpath
import re
import shutil
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import serve_web  # noqa: E402
from journey import GAME, HELPERS, Failure, Player, cell, check, pairs, same_deal  # noqa: E402

# Every load of a document of the site in this tab, counted before the
# page's own scripts.
COUNT_LOADS = "sessionStorage.setItem('bxLoads', String(+(sessionStorage.getItem('bxLoads') || 0) + 1));"
LOADS = "+(sessionStorage.getItem('bxLoads') || 0)"
CACHES = 'caches.keys()'


class PlainSite(serve_web.PlainHandler):
    """The files named in `refused` are answered 404 Not Found (a site half
    uploaded)."""
    refused = frozenset()

    def do_GET(self):
        if posixpath.basename(urllib.parse.urlsplit(self.path).path) in self.refused:
            self.send_error(404)
            return
        super().do_GET()


class Server(serve_web.StaticHost):
    """The site's folder served plainly."""

    def __init__(self, directory):
        super().__init__(directory, PlainSite)

    def url(self, query='?seed=7'):
        return super().url('index.html' + query)


def wait_through_reloads(b, expression, timeout, what):
    """wait_for() across the page's own reload: an evaluation that meets a
    document going away is asked again of the next one."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return b.wait_for(expression, max(0.1, deadline - time.monotonic()), what)
        except browser.ProtocolError as e:
            if 'context' not in str(e).lower() or time.monotonic() > deadline:
                raise


def start_game(p, b, url):
    """Opens `url`, waits for the game's first window and moves on to the
    game screen; the settled board."""
    b.navigate(url)
    wait_through_reloads(b, 'window.BrixelLoading && (BrixelLoading.started || BrixelLoading.failed)',
                         60, 'the game to start')
    check(not b.evaluate('BrixelLoading.failed'),
          f"the page did not start: {b.evaluate('BrixelLoading.failed')}")
    check(b.evaluate('crossOriginIsolated'), 'the game runs in a page that is not isolated')
    p.js(HELPERS)
    return p.enter_game()


def loads(b):
    return b.evaluate(LOADS)


def visits(site):
    """First visit, installability, an offline visit, a new version."""
    server = Server(site)
    try:
        with browser.Browser(log=lambda line: None) as b:
            p = Player(b, server.url(), None)
            b.add_script(COUNT_LOADS)
            dealt = start_game(p, b, server.url())
            check(loads(b) == 2, f'the first visit took {loads(b)} loads, not one reload')
            b.wait_for('navigator.serviceWorker.controller !== null', 10, 'the worker in control')
            ours = b.evaluate(CACHES)
            check(len(ours) == 1 and ours[0].startswith('brixel-'), f'the caches are {ours}')
            # The whole site kept: every file but the worker, and the folder's
            # page ('./').
            files = sum(len(names) for _, _, names in os.walk(site))
            b.wait_for(f'caches.open({json.dumps(ours[0])}).then(c => c.keys())'
                       f'.then(k => k.length === {files})', 20, 'the whole site in the cache')

            errors = b.page('Page.getInstallabilityErrors')['installabilityErrors']
            check(errors == [], f'not installable: {errors}')
            manifest = b.page('Page.getAppManifest')
            check(not manifest.get('errors'), f"the manifest's errors: {manifest.get('errors')}")

            # The settings the player changes (a skin) are stored at once.
            colours = set(dealt)
            skinned = p.choose_skin(1)
            check(set(skinned) != colours, 'the skin did not change')
            b.wait_for('!BrixelPage.persisting()', 10, 'the settings to be stored')

            # A second visit starts at once, without a reload.
            before = loads(b)
            start_game(p, b, server.url())
            check(loads(b) == before + 1, 'the second visit reloaded the page')

            # Offline: the server stopped, the game starts with its settings.
            server.stop()
            before = loads(b)
            offline = start_game(p, b, server.url())
            check(loads(b) == before + 1, 'the offline visit reloaded the page')
            check(same_deal(dealt, offline) and set(offline) == set(skinned),
                  'offline, the game did not start with the chosen skin')
            # Another address of the same page (another board) offline too.
            start_game(p, b, server.url('?seed=8'))

            # A new version: another page and worker on the server. Half
            # uploaded first (its data missing): the old version stays, and
            # is what runs offline.
            old = ours[0]
            with open(os.path.join(site, 'index.html'), encoding='utf-8') as f:
                page = f.read()
            with open(os.path.join(site, 'index.html'), 'w', encoding='utf-8') as f:
                f.write(page.replace('<head>', '<head>\n<script>window.bxSiteMark = 2;</script>', 1))
            worker = os.path.join(site, 'sw.js')
            with open(worker, encoding='utf-8') as f:
                text = f.read()
            version = re.search(r"var VERSION = '([0-9a-f]+)';", text).group(1)
            check(old == 'brixel-' + version, f'the cache {old} is not the version {version}')

            def publish(digit):
                with open(worker, 'w', encoding='utf-8') as f:
                    f.write(text.replace(f"'{version}'", f"'{digit * len(version)}'"))
                return 'brixel-' + digit * len(version)
            half = publish('e')
            PlainSite.refused = frozenset({'brixel.data'})
            server.start()
            b.navigate(server.url())
            # Its worker tried (its cache made) and gave up.
            b.wait_for(f'navigator.serviceWorker.getRegistration().then(r => caches.keys().then(k => '
                       f'k.includes({json.dumps(half)}) && !r.installing && !r.waiting))', 30,
                       'the half-uploaded version\'s worker to give up')
            check(old in b.evaluate(CACHES), 'the half-uploaded version removed the old one')
            server.stop()
            PlainSite.refused = frozenset()
            start_game(p, b, server.url())
            check(b.evaluate('window.bxSiteMark') is None, 'offline, the half-uploaded page came')
            # Then whole.
            new = publish('f')
            server.start()
            start_game(p, b, server.url())
            check(b.evaluate('window.bxSiteMark') == 2, 'the reload did not bring the new page')
            b.wait_for(f'caches.keys().then(k => k.length === 1 && k[0] === {json.dumps(new)})', 20,
                       'the new version\'s cache alone')
            # And the new version is what runs offline.
            server.stop()
            start_game(p, b, server.url())
            check(b.evaluate('window.bxSiteMark') == 2, 'offline, the old page came back')
    finally:
        server.stop()


# Browsers where the worker cannot isolate the page: what the page then
# says, and that it reloaded at most once.
CANNOT = [
    ('no service workers',
     "Object.defineProperty(Navigator.prototype, 'serviceWorker', { get: () => undefined });",
     ('Brixel cannot start', 'service worker', 'normal window'), 1),
    ('the worker\'s headers ignored',
     "Object.defineProperty(window, 'crossOriginIsolated', { get: () => false });",
     ('Brixel cannot start', 'could not isolate', 'another browser'), 2),
]


def cannot(site):
    server = Server(site)
    try:
        for name, script, says, expected in CANNOT:
            with browser.Browser(log=lambda line: None) as b:
                b.add_script(COUNT_LOADS)
                b.add_script(script)
                b.navigate(server.url())
                said = wait_through_reloads(
                    b, "window.BrixelLoading && BrixelLoading.failed && "
                       "document.getElementById('bx-loading').innerText", 30,
                    f'the page to say why it cannot start with {name}')
                for phrase in says:
                    check(phrase in said, f'with {name} the page says {said!r}, without {phrase!r}')
                check(loads(b) == expected, f'with {name} the page was loaded {loads(b)} times')
    finally:
        server.stop()


def removed(board, colours, at):
    """The board after the block at cell `at` is removed by the rules:
    the pieces above fall, empty columns close up to the left; None for
    an empty cell."""
    grid = [x if x in colours else None for x in board]
    c0, r0 = at
    colour = grid[r0 * 15 + c0]
    block, todo = set(), [(c0, r0)]
    while todo:
        c, r = todo.pop()
        if (c, r) in block or not (0 <= c < 15 and 0 <= r < 15) or grid[r * 15 + c] != colour:
            continue
        block.add((c, r))
        todo += [(c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)]
    columns = []
    for c in range(15):
        left = [grid[r * 15 + c] for r in range(15) if (c, r) not in block and grid[r * 15 + c]]
        if left:
            columns.append([None] * (15 - len(left)) + left)
    columns += [[None] * 15] * (15 - len(columns))
    return [columns[c][r] for r in range(15) for c in range(15)], len(block)


# The size of a piece (30 units) on the page, in CSS pixels, and the game
# window's rectangle.
MEASURE = ("(() => { const r = bxTest.canvas(800, 600).getBoundingClientRect(); "
           "return [30 * r.width / 800, r.left, r.top, r.right, r.bottom]; })()")
TURN = ("(() => { const t = document.getElementById('bx-turn'); "
        "if (getComputedStyle(t).display === 'none') return null; "
        "const r = t.getBoundingClientRect(); return [t.innerText, r.top]; })()")


def phone(site):
    server = Server(site)
    try:
        with browser.Browser(log=lambda line: None) as b:
            b.page('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
            p = Player(b, server.url(), None)
            sizes = {}
            for name, width, height in (('sideways', 844, 390), ('upright', 390, 844)):
                b.page('Emulation.setDeviceMetricsOverride',
                       {'width': width, 'height': height, 'deviceScaleFactor': 3, 'mobile': True,
                        'screenOrientation': {'type': 'landscapePrimary' if width > height else
                                              'portraitPrimary', 'angle': 90 if width > height else 0}})
                board = start_game(p, b, server.url())
                check(b.evaluate('[innerWidth, innerHeight]') == [width, height],
                      f'the page is not {width} x {height} CSS pixels wide')
                piece, left, top, right, bottom = b.evaluate(MEASURE)
                sizes[name] = piece
                # The whole game shown, as large as it fits.
                check(left >= 0 and top >= 0 and right <= width + 0.5 and bottom <= height + 0.5,
                      f'{name}, the game ({left}, {top}, {right}, {bottom}) is not all in the page')
                # (The game window is 806 x 606 with its frame.)
                check(abs(min(width / 806, height / 606) * 30 - piece) < 0.01,
                      f'{name}, a piece is {piece} px: the game does not fill the page')
                turn = b.evaluate(TURN)
                if name == 'upright':
                    check(turn and 'Turn your phone sideways' in turn[0] and turn[1] >= bottom,
                          f'upright, the page says {turn} below the game ending at {bottom}')
                    continue
                check(turn is None, f'sideways, the page says {turn}')
                # A tap removes the block the rules predict.
                colours = set(board)
                target = pairs(board, colours)[0]
                predicted, size = removed(board, colours, target)
                p.tap(GAME, cell(*target))
                # The first tap asks for the whole screen, which this browser grants.
                b.wait_for('!!document.fullscreenElement', 10, 'the whole screen after a tap')
                p.wait_board_change(board, 'the tap to remove a block')
                after = p.settle()
                shown = [x if x in colours else None for x in after]
                check(same_deal([x or '-' for x in predicted], [x or '-' for x in shown]),
                      f'the tap on {target} (a block of {size}) left another board')
            print('ok: a piece is %.1f CSS px sideways, %.1f upright' %
                  (sizes['sideways'], sizes['upright']))
    finally:
        server.stop()


def main():
    refused = browser.preflight(sys.argv, 1, __doc__)
    if refused is not None:
        return refused
    work = tempfile.mkdtemp(prefix='brixel-site-')
    try:
        # A copy: the new version is written into it.
        site = os.path.join(work, 'site')
        shutil.copytree(sys.argv[1], site)
        cannot(site)
        phone(site)
        visits(site)
        print('ok')
        return 0
    except (Failure, browser.ProtocolError) as e:
        print(f'FAIL: {e}')
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
