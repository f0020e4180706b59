#!/usr/bin/env python3
"""The web game as a player meets it, in headless Chromium: the site served
locally; pages that cannot start (a file missing, no WebAssembly, an error
at the start) say why and what to do; the page shows its progress while it
loads, and the intro plays; the game screen shows the dealt
board, a click removes a block and the score changes, undo brings the board
back, the game minimised to the page's bar comes back as it was by a click,
a tap, Enter or Space on the bar and plays on, a whole game played to its
end (its first move a touch, its removals
sounding) enters the top ten, the options screen
changes the skin, and after a reload the skin and the records are still there
(the data files live in the browser's storage). The panel drags the game
window, a large page shows it at scale 2, and "Games" opens a tab. Then the
close button and the exit screen end the game, and the page shows its
closing state.

    journey.py SITE_DIR [--keep-screens DIR]   (or KEEP_SCREENS=DIR)

Exit code 77 (skipped) when chromium is missing. The known board comes from
"?seed=7" (the page's BRIXEL_SEED).
"""
import argparse
import base64
import json
import os
import posixpath
import re
import sys
import time
import urllib.parse
from dataclasses import dataclass

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import serve_web  # noqa: E402

SEED = 7
CTRL = 2                           # the DevTools protocol's modifier bit
DIALOG_SIZE = (400, 350)           # the board number's dialog
NUMBERED = 1234567
# Board 1 234 567 as the desktop builds deal it (colours 1 to 5).
NUMBERED_BOARD = list(
    '213253323533422141411114544315254535323153311143354232331254533433443543'
    '143454552214513452134515133512252345555221331133223245212415521555552232'
    '414441125131242543222552213431151334344334424115155433533522355445444135'
    '154223322')
GAME = (800, 600)
# Client positions on the game screen.
NEW, UNDO, OPTIONS, SCORES, CLOSE = (610, 60), (600, 194), (672, 108), (718, 156), (782, 16)
HIDE = (756, 16)                   # "_": minimises the game
GAMES = (736, 207)
AWAY = (700, 560)                 # off the board and the buttons
PANEL = (600, 240)                # the panel between the buttons: it drags the window
SCORE_AREA = (590, 365, 750, 392)  # the score's digits
# The options screen (400 x 500): the check box of skin k, and Ok.
OPTIONS_SIZE = (400, 500)
SKIN_BOX = lambda k: (68, 147 + 42 * k)  # noqa: E731
DIALOG_OK = (135, 462)
SCORES_SIZE = (450, 500)
SCORES_CLOSE = (105, 462)
EXIT_SIZE = (400, 350)
RESULT_SIZE = (400, 350)
EXIT_YES = (135, 312)

# Page helpers: windows are found by their client size (the last one shown
# of that size), pixels read from their canvases.
HELPERS = r"""
window.bxTest = {
  canvas(w, h) {
    const all = [...document.querySelectorAll('.bx-window')]
      .filter(f => f.style.display !== 'none')
      .map(f => f.querySelector('canvas')).filter(c => c.width === w && c.height === h);
    return all.length ? all[all.length - 1] : null;
  },
  at(w, h, x, y) {
    const c = this.canvas(w, h);
    if (!c) return null;
    const r = c.getBoundingClientRect(), s = BrixelPage.scale();
    return [r.left + (x + 0.5) * s, r.top + (y + 0.5) * s];
  },
  board() {
    const c = this.canvas(800, 600);
    if (!c) return null;
    const d = c.getContext('2d').getImageData(0, 0, 800, 600).data;
    const cells = [];
    for (let r = 0; r < 15; ++r)
      for (let k = 0; k < 15; ++k) {
        const p = 4 * ((r * 35 + 32) * 800 + k * 35 + 33);
        cells.push((d[p] << 16 | d[p + 1] << 8 | d[p + 2]).toString(16).padStart(6, '0'));
      }
    return cells;
  },
  area(w, h, l, t, r, b) {
    const c = this.canvas(w, h);
    if (!c) return null;
    const d = c.getContext('2d').getImageData(l, t, r - l, b - t).data;
    let hash = 0;
    for (let i = 0; i < d.length; ++i) hash = (hash * 31 + d[i]) | 0;
    return String(hash);
  },
};
true
"""


# The page's loading state: its heading while it shows, else null (also
# while the page is still being parsed).
LOADING = ("(() => { const l = document.getElementById('bx-loading'); "
           "return l && getComputedStyle(l).display !== 'none' ? "
           "document.getElementById('bx-loading-title').textContent : null; })()")
# The bar of the minimised game while it shows: [its text, its centre in the
# page, whether it has the keyboard focus]; else null.
BAR = ("(() => { const b = document.querySelector('#bx-dock .bx-restore'); "
       "if (!b || !b.offsetParent) return null; const r = b.getBoundingClientRect(); "
       "return [b.textContent, [r.left + r.width / 2, r.top + r.height / 2], "
       "document.activeElement === b]; })()")


class Failure(Exception):
    pass


class TestSite(serve_web.SiteHandler):
    """The site from a server that can fail it: the files named in `refused`
    are answered 404 Not Found, those in `unsized` are sent without their
    length."""
    refused = set()
    unsized = set()

    def _file(self):
        return posixpath.basename(urllib.parse.urlsplit(self.path).path)

    def do_GET(self):
        if self._file() in self.refused:
            self.send_error(404)
            return
        super().do_GET()

    def send_header(self, keyword, value):
        if keyword.lower() == 'content-length' and self._file() in self.unsized:
            return
        super().send_header(keyword, value)

    def copyfile(self, source, outputfile):
        try:
            super().copyfile(source, outputfile)
        except ConnectionError:
            pass  # a page that cannot start stops its other downloads


@dataclass
class Start:
    """A start of the page: what the site or the browser lacks, and the
    phrases of what the page then says (none: the game starts)."""
    name: str
    refused: frozenset = frozenset()
    unsized: frozenset = frozenset()
    script: str = None            # run in the page before its own scripts
    says: tuple = ()


STARTS = [
    Start('the wasm missing', refused=frozenset({'brixel.wasm'}),
          says=('Brixel cannot start', 'brixel.wasm (404', 'Reload the page')),
    Start('the data missing', refused=frozenset({'brixel.data'}),
          says=('Brixel cannot start', 'brixel.data (404', 'Reload the page')),
    Start('no WebAssembly', script='delete window.WebAssembly;',
          says=('Brixel cannot start', 'no WebAssembly', 'another browser')),
    Start('an error at the start',
          script="WebAssembly.instantiate = () => Promise.reject(new Error('refused by the test'));",
          says=('Brixel cannot start', 'refused by the test', 'Reload the page')),
    Start('the data without its size', unsized=frozenset({'brixel.data'})),
]


def check(condition, what):
    if not condition:
        raise Failure(what)


class Player:
    def __init__(self, b, url, screens):
        self.b = b
        self.url = url
        self.screens = screens

    def js(self, expression):
        return self.b.evaluate(expression)

    def load(self):
        self.b.navigate(self.url)
        self.b.wait_for("document.readyState === 'complete' && !!window.BrixelPage", 30, 'the page')
        self.js(HELPERS)

    def shot(self, name):
        if not self.screens:
            return
        data = self.b.page('Page.captureScreenshot')['data']
        with open(os.path.join(self.screens, name + '.png'), 'wb') as f:
            f.write(base64.b64decode(data))

    def enter_game(self):
        """From the intro, skipped by Space, to the game screen; its board
        once settled."""
        self.wait_window((400, 400))
        self.key('Space', ' ', 32, ' ')
        self.wait_window(GAME)
        self.point(GAME, AWAY)
        return self.settle()

    def choose_skin(self, k):
        """Skin k chosen on the options screen, accepted; the settled board."""
        self.click(GAME, OPTIONS)
        self.wait_window(OPTIONS_SIZE)
        self.click(OPTIONS_SIZE, SKIN_BOX(k))
        self.click(OPTIONS_SIZE, DIALOG_OK)
        self.wait_gone(OPTIONS_SIZE)
        self.point(GAME, AWAY)
        return self.settle()

    def wait_window(self, size, timeout=30):
        self.b.wait_for(f'!!bxTest.canvas({size[0]}, {size[1]})', timeout, f'a {size} window')

    def wait_gone(self, size, timeout=30):
        self.b.wait_for(f'!bxTest.canvas({size[0]}, {size[1]})', timeout, f'the {size} window to go')

    def mouse(self, kind, point, button='left'):
        params = {'type': kind, 'x': point[0], 'y': point[1], 'button': button,
                  'buttons': 1 if kind == 'mousePressed' else 0, 'clickCount': 1}
        if kind == 'mouseMoved':
            params['button'] = 'none'
        self.b.page('Input.dispatchMouseEvent', params)

    def page_point(self, size, client):
        point = self.js(f'bxTest.at({size[0]}, {size[1]}, {client[0]}, {client[1]})')
        check(point, f'no {size} window to click')
        return point

    def click(self, size, client):
        point = self.page_point(size, client)
        self.mouse('mouseMoved', point)
        self.mouse('mousePressed', point)
        self.mouse('mouseReleased', point)

    def point(self, size, client):
        self.mouse('mouseMoved', self.page_point(size, client))

    def tap(self, size, client):
        """A touch on the screen and its release at once."""
        x, y = self.page_point(size, client)
        self.b.page('Input.dispatchTouchEvent',
                    {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y, 'id': 1}]})
        self.b.page('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def key(self, code, key, vk, text=None, modifiers=0):
        down = {'type': 'keyDown', 'code': code, 'key': key, 'windowsVirtualKeyCode': vk,
                'modifiers': modifiers}
        if text:
            down['text'] = text
        self.b.page('Input.dispatchKeyEvent', down)
        self.b.page('Input.dispatchKeyEvent',
                    {'type': 'keyUp', 'code': code, 'key': key, 'windowsVirtualKeyCode': vk,
                     'modifiers': modifiers})

    def board(self):
        return self.js('bxTest.board()')

    def score(self):
        return self.js('bxTest.area(800, 600, %d, %d, %d, %d)' % SCORE_AREA)

    def wait_board_change(self, before, what, timeout=15):
        return self.b.wait_for(f'(() => {{ const b = bxTest.board(); '
                               f'return b && JSON.stringify(b) !== {json.dumps(json.dumps(before))} '
                               f'? b : null; }})()', timeout, what)

    def stable(self, expression, timeout=15):
        """The value of `expression` once it has stayed the same for half a
        second (a screen that has finished drawing itself)."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = self.js(expression)
            if now != last:
                last, since = now, time.monotonic()
            elif now is not None and time.monotonic() - since >= 0.5:
                return now
            time.sleep(0.05)
        raise Failure(f'{expression} never settled')

    def table(self):
        """The top ten screen's picture (a hash of it), once drawn."""
        return self.stable('bxTest.area(450, 500, 0, 0, 450, 500)')

    def settle(self, timeout=15):
        """Waits until the board and the score stay the same for half a second
        (the removal's animation is over); returns the board."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = (self.board(), self.score())
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= 0.5:
                return now[0]
            time.sleep(0.05)
        raise Failure('the board never settled')


def pairs(board, colours):
    """Cells (column, row) with a same-coloured neighbour, lowest first."""
    found = []
    for i in range(224, -1, -1):
        c, r = i % 15, i // 15
        if board[i] not in colours:
            continue
        right = c < 14 and board[i + 1] == board[i]
        up = r > 0 and board[i - 15] == board[i]
        if right or up:
            found.append((c, r))
    return found


def same_deal(a, b):
    """True when boards a and b hold the same pieces in other colours: one
    colour of a is always the same colour of b."""
    mapping = {}
    return all(mapping.setdefault(x, y) == y for x, y in zip(a, b)) and \
        len(set(mapping.values())) == len(mapping)


def cell(c, r):
    return (c * 35 + 33, r * 35 + 32)


def starts(p, b):
    """The page's starts of STARTS, each from the page's first byte."""
    for start in STARTS:
        TestSite.refused, TestSite.unsized = start.refused, start.unsized
        script = b.add_script(start.script) if start.script else None
        try:
            b.navigate(p.url)
            if start.says:
                said = b.wait_for('window.BrixelLoading && BrixelLoading.failed && '
                                  "document.getElementById('bx-loading').innerText", 30,
                                  f'the page to say why it cannot start with {start.name}')
                for phrase in start.says:
                    check(phrase in said, f'with {start.name} the page says {said!r}, '
                                          f'without {phrase!r}')
                check(b.evaluate("getComputedStyle(document.getElementById('bx-loading-bar'))"
                                 ".display === 'none' && !document.querySelector('.bx-window')"),
                      f'with {start.name} the page still shows its progress or a window')
                p.shot('cannot_start_' + start.name.replace(' ', '_'))
            else:
                b.wait_for('window.BrixelLoading && BrixelLoading.started', 30,
                           f'the game to start with {start.name}')
                shown = b.evaluate('BrixelLoading.shown')
                check(any(t.endswith(' MB received') for t in shown) and
                      not any(t.endswith('%') for t in shown),
                      f'with {start.name} the page showed {shown}, not the bytes received')
        finally:
            TestSite.refused, TestSite.unsized = frozenset(), frozenset()
            if script:
                b.remove_script(script)


def load_watched(p, b):
    """The first load of the game, over a slow network: the page shows its
    progress, in whole percents that only grow, and starts the game once
    everything has arrived."""
    # A first load: without the site's service worker, which the starts
    # above registered (its downloads are not the page's, which are slowed).
    origin = urllib.parse.urlsplit(p.url)
    b.page('Storage.clearDataForOrigin', {'origin': f'{origin.scheme}://{origin.netloc}',
                                          'storageTypes': 'service_workers,cache_storage'})
    b.page('Network.enable')
    # About 7 MB at 3 MB/s: a few seconds of progress.
    b.page('Network.emulateNetworkConditions', {'offline': False, 'latency': 0,
                                                'downloadThroughput': 3_000_000,
                                                'uploadThroughput': -1})
    try:
        b.navigate(p.url)
        b.wait_for(f"(() => {{ const t = {LOADING}; const m = t && /(\\d+) %$/.exec(t); "
                   "return m && +m[1] > 0 && +m[1] < 100; })()", 30, 'the progress of the loading')
        p.shot('loading')
        b.wait_for("document.readyState === 'complete' && !!window.BrixelPage", 30, 'the page')
    finally:
        b.page('Network.emulateNetworkConditions', {'offline': False, 'latency': 0,
                                                    'downloadThroughput': -1,
                                                    'uploadThroughput': -1})
    p.js(HELPERS)
    p.wait_window((400, 400))
    check(p.js(LOADING) is None, 'the loading state stays over the game')
    shown = p.js('BrixelLoading.shown')
    percents = [int(m.group(1)) for m in (re.search(r'(\d+) %$', t) for t in shown) if m]
    check(percents == sorted(percents) and any(0 < x < 100 for x in percents) and
          percents[-1] == 100 and shown[-1] == 'Starting Brixel…',
          f'the loading showed {shown}')


def journey(site, screens):
    server = serve_web.start(site, handler_class=TestSite)
    url = f'http://127.0.0.1:{server.server_address[1]}/index.html?seed={SEED}'
    try:
        with browser.Browser(log=lambda line: None) as b:
            p = Player(b, url, screens)
            try:
                starts(p, b)
                return play(p, b)
            except (Failure, browser.ProtocolError):
                p.shot('failure')
                raise
    finally:
        server.shutdown()


def play(p, b):
    if True:
        if True:
            load_watched(p, b)

            # The intro fades its picture in, and Space hands over to the game.
            p.wait_window((400, 400))
            b.wait_for("bxTest.area(400, 400, 150, 150, 250, 250) !== "
                       "bxTest.area(400, 400, 0, 0, 1, 1) || "
                       "(() => { const c = bxTest.canvas(400, 400); if (!c) return false; "
                       "const d = c.getContext('2d').getImageData(200, 200, 1, 1).data; "
                       "return d[0] + d[1] + d[2] > 0; })()", 10, 'the intro picture')
            p.shot('intro')
            p.key('Space', ' ', 32, ' ')
            p.wait_window(GAME)
            p.point(GAME, AWAY)
            dealt = p.settle()
            p.shot('game')
            colours = set(dealt)
            check(len(colours) == 5, f'the dealt board shows {len(colours)} colours, expected 5')

            # A click on the lowest pair removes a block; the score changes.
            score = p.score()
            target = pairs(dealt, colours)[0]
            p.click(GAME, cell(*target))
            p.point(GAME, AWAY)
            p.wait_board_change(dealt, 'the click to remove a block')
            after = p.settle()
            check(p.score() != score, 'the score did not change')
            check(sum(1 for x in after if x in colours) < 225, 'no piece went')

            # Undo brings the dealt board back.
            p.click(GAME, UNDO)
            p.point(GAME, AWAY)
            check(p.wait_board_change(after, 'undo') is not None, 'undo changed nothing')
            check(p.settle() == dealt, 'undo did not bring the dealt board back')

            # "_" minimises the game to a bar at the foot of the page, which
            # has the keyboard focus; the bar brings back the same game.
            for way in ('click', 'tap', 'Enter', 'Space'):
                p.click(GAME, HIDE)
                text, centre, focused = b.wait_for(BAR, 10, 'the bar of the minimised game')
                check('Brixel' in text and 'Restore' in text, f'the bar says {text!r}')
                check(focused, 'the bar of the minimised game does not have the focus')
                check(not p.js('!!bxTest.canvas(800, 600)'), 'the minimised game still shows')
                if way == 'click':
                    p.shot('minimised')
                    p.mouse('mouseMoved', centre)
                    p.mouse('mousePressed', centre)
                    p.mouse('mouseReleased', centre)
                elif way == 'tap':
                    b.page('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [
                        {'x': centre[0], 'y': centre[1], 'id': 1}]})
                    b.page('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
                elif way == 'Enter':
                    p.key('Enter', 'Enter', 13, '\r')
                else:
                    p.key('Space', ' ', 32, ' ')
                p.wait_window(GAME)
                check(not p.js(BAR), f'the bar stays after the {way} restored the game')
                p.point(GAME, AWAY)
                check(p.settle() == dealt, f'the game restored by {way} is not the one minimised')
            # It plays on: a removal, taken back.
            p.click(GAME, cell(*target))
            p.point(GAME, AWAY)
            p.wait_board_change(dealt, 'the click to remove a block after the restore')
            check(p.settle() == after, 'the restored game removed another block')
            p.click(GAME, UNDO)
            p.point(GAME, AWAY)
            p.wait_board_change(after, 'undo after the restore')
            check(p.settle() == dealt, 'undo did not bring the dealt board back')

            # The empty top ten, for comparing later.
            p.click(GAME, SCORES)
            p.wait_window(SCORES_SIZE)
            empty_table = p.table()
            p.click(SCORES_SIZE, SCORES_CLOSE)
            p.wait_gone(SCORES_SIZE)

            # A whole game: always the lowest pair, until none is left; the
            # score enters the (empty) top ten, and the name is confirmed.
            board = dealt
            moves = 0
            while True:
                left = pairs(board, colours)
                if not left:
                    break
                # The first move is a tap, as on a phone: a tap is a click.
                if moves == 0:
                    p.tap(GAME, cell(*left[0]))
                else:
                    p.click(GAME, cell(*left[0]))
                p.point(GAME, AWAY)
                p.wait_board_change(board, f'move {moves + 1} to remove a block')
                board = p.settle()
                moves += 1
                check(moves < 225, 'the game does not end')
            # Removals sound (Web Audio, allowed after the first key).
            check(b.evaluate('BrixelPage.sounds') > 0, 'no sound was played')
            # The result screen comes with the pointer's next move.
            p.point(GAME, (AWAY[0] + 5, AWAY[1]))
            p.wait_window(RESULT_SIZE)
            time.sleep(0.5)
            p.shot('result')
            p.key('Enter', 'Enter', 13, '\r')
            p.wait_gone(RESULT_SIZE)
            # The top ten shows the new entry.
            p.click(GAME, SCORES)
            p.wait_window(SCORES_SIZE)
            game_table = p.table()
            p.shot('topten')
            check(game_table != empty_table, 'the top ten looks as it did when empty')
            p.click(SCORES_SIZE, SCORES_CLOSE)
            p.wait_gone(SCORES_SIZE)

            # The options screen changes the skin: the same deal in other colours.
            p.click(GAME, OPTIONS)
            p.wait_window(OPTIONS_SIZE)
            p.click(OPTIONS_SIZE, SKIN_BOX(1))
            p.shot('options')
            p.click(OPTIONS_SIZE, DIALOG_OK)
            p.wait_gone(OPTIONS_SIZE)
            p.point(GAME, AWAY)
            skinned = p.settle()
            check(same_deal(board, skinned) and set(skinned) != set(board),
                  'the skin did not change the pieces alone')

            # A reload keeps the skin and the records.
            b.wait_for('!BrixelPage.persisting()', 10, 'the data files to be stored')
            p.load()
            p.wait_window((400, 400))
            p.key('Space', ' ', 32, ' ')
            p.wait_window(GAME)
            p.point(GAME, AWAY)
            reloaded = p.settle()
            # The first deal again, in the chosen skin's colours.
            check(same_deal(dealt, reloaded) and set(reloaded) <= set(skinned) and
                  set(reloaded) != set(dealt), 'the skin was not kept across the reload')
            p.click(GAME, SCORES)
            p.wait_window(SCORES_SIZE)
            check(p.table() == game_table,
                  'the top ten was not kept across the reload')
            p.click(SCORES_SIZE, SCORES_CLOSE)
            p.wait_gone(SCORES_SIZE)

            # Ctrl+G, a number typed over the selected one, Enter: the board
            # of that number, the same as the desktop builds deal (its digits
            # here, row by row from the top left); Ctrl+C copies its name.
            p.key('KeyG', 'g', 71, modifiers=CTRL)
            p.wait_window(DIALOG_SIZE)
            for digit in str(NUMBERED):
                p.key('Digit' + digit, digit, ord(digit), digit)
            p.key('Enter', 'Enter', 13, '\r')
            p.wait_gone(DIALOG_SIZE)
            p.point(GAME, AWAY)
            numbered = p.settle()
            check(same_deal(NUMBERED_BOARD, numbered),
                  f'board {NUMBERED} is not the one the desktop builds deal')
            p.key('KeyC', 'c', 67, modifiers=CTRL)
            b.wait_for(f'BrixelPage.clipboard === "Brixel board {NUMBERED}"', 10,
                       'the board number on the clipboard')

            # The panel drags the game window within the page.
            before_drag = p.js('bxTest.canvas(800, 600).getBoundingClientRect().left')
            start = p.page_point(GAME, PANEL)
            p.mouse('mouseMoved', start)
            p.mouse('mousePressed', start)
            for step in range(1, 5):
                b.page('Input.dispatchMouseEvent', {'type': 'mouseMoved', 'x': start[0] + 10 * step,
                                                    'y': start[1] + 5 * step, 'buttons': 1,
                                                    'button': 'left'})
            p.mouse('mouseReleased', [start[0] + 40, start[1] + 20])
            moved = p.js('bxTest.canvas(800, 600).getBoundingClientRect().left') - before_drag
            check(moved == 40, f'dragging the panel by 40 moved the window by {moved}')

            # A larger viewport shows the page at a whole scale, each pixel a
            # square of that side.
            b.page('Emulation.setDeviceMetricsOverride',
                   {'width': 1800, 'height': 1400, 'deviceScaleFactor': 1, 'mobile': False})
            b.wait_for('BrixelPage.scale() === 2', 10, 'the page at scale 2')
            check(p.js('bxTest.canvas(800, 600).getBoundingClientRect().width') == 1600,
                  'the game is not shown 1600 pixels wide at scale 2')
            # The window moved to lie inside the smaller desktop (900 x 700 units).
            b.wait_for('bxTest.canvas(800, 600).getBoundingClientRect().right <= 1800 && '
                       'bxTest.canvas(800, 600).getBoundingClientRect().bottom <= 1400', 10,
                       'the game window inside the page')

            # "Games" opens its page in a new tab (this machine has no network:
            # only the tab and its address are checked).
            p.click(GAME, GAMES)
            deadline = time.monotonic() + 10
            while True:
                tabs = [t for t in b.call('Target.getTargets')['targetInfos']
                        if t['type'] == 'page' and 'brixel.example.org' in t['url']]
                if tabs or time.monotonic() > deadline:
                    break
                time.sleep(0.1)
            check(tabs, 'no tab opened for the games page')
            b.call('Target.closeTarget', {'targetId': tabs[0]['targetId']})

            # Closing: the exit screen, then the page's closing state.
            p.click(GAME, CLOSE)
            p.wait_window(EXIT_SIZE)
            p.click(EXIT_SIZE, EXIT_YES)
            b.wait_for("document.body.classList.contains('bx-ended') && "
                       "getComputedStyle(document.getElementById('bx-thanks')).display !== 'none'",
                       15, 'the closing page')
            p.shot('thanks')
            check(b.evaluate('window.brixelExitCode') == '0', 'the program did not end with 0')
            print(f'ok: a whole game took {moves} moves')
            return 0


def main(run=None):
    """The command line of a page test: SITE_DIR [--keep-screens DIR]; `run`
    (the journey by default) takes the site and the folder for screenshots."""
    parser = argparse.ArgumentParser()
    parser.add_argument('site')
    parser.add_argument('--keep-screens', default=os.environ.get('KEEP_SCREENS') or None)
    args = parser.parse_args()
    if not browser.find_chromium():
        print('chromium missing: skipped')
        return 77
    if args.keep_screens:
        os.makedirs(args.keep_screens, exist_ok=True)
    try:
        return (run or journey)(args.site, args.keep_screens)
    except (Failure, browser.ProtocolError) as e:
        print(f'FAIL: {e}')
        return 1


if __name__ == '__main__':
    sys.exit(main())
