#!/usr/bin/env python3
"""The web game's storage of the player's files, in headless Chromium. Each
case starts from a fresh profile whose IndexedDB holds what an earlier
session (or a damaged one) left, perhaps with a page script that makes the
browser's storage fail; the game starts, the options are accepted (which
stores the settings at once), and the page is reloaded. Checked: what the
page told the player, that nothing stored before is lost, whether the
session's settings were stored, and that the reloaded game shows the
records. Then a change of the game mode is stored at once, and a tab waits
while another runs the game and starts when that one's game ends or that
tab is closed.

    storage.py SITE_DIR FIXTURES_DIR

Exit code 77 (skipped) when chromium is missing.
"""
import base64
import json
import os
import sys
from dataclasses import dataclass
from typing import Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import journey  # noqa: E402
import serve_web  # noqa: E402
from journey import CLOSE, EXIT_SIZE, EXIT_YES, GAME, SCORES, SCORES_CLOSE, SCORES_SIZE, Failure, \
    Player, check  # noqa: E402

MODE = (668, 296)                  # the game mode's button on the game screen
RECORDS = '/data/table.dat'
SETTINGS = '/data/state.dat'

# The game's storage as earlier builds left it: database "/data", object
# store FILE_DATA, one entry per file under its path, {timestamp: Date,
# mode, contents: Uint8Array}. `TABLE` in a seed is the fixture's records.
STORE = r"""
window.bxStore = {
  open() {
    return new Promise((ok, fail) => {
      const r = indexedDB.open('/data', 21);
      r.onupgradeneeded = () =>
        r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => fail(r.error);
    });
  },
  async seed(key, value) {
    const db = await this.open();
    await new Promise((ok, fail) => {
      const t = db.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put(value, key);
      t.oncomplete = ok;
      t.onabort = () => fail(t.error);
    });
    db.close();
    return this.describe(value);
  },
  // Every entry as {bytes: base64 or null without contents, mode, date: a valid Date}.
  async entries() {
    const db = await this.open();
    const s = db.transaction('FILE_DATA').objectStore('FILE_DATA');
    const [keys, values] = await Promise.all([s.getAllKeys(), s.getAll()].map(r =>
      new Promise((ok, fail) => { r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error); })));
    db.close();
    const out = {};
    keys.forEach((k, i) => { out[String(k)] = this.describe(values[i]); });
    return out;
  },
  describe(v) {
    const c = v && v.contents;
    return {
      bytes: ArrayBuffer.isView(c) ?
        btoa(String.fromCharCode(...new Uint8Array(c.buffer, c.byteOffset, c.byteLength))) : null,
      mode: v && typeof v.mode === 'number' ? v.mode : String(v && v.mode),
      date: !!(v && v.timestamp instanceof Date && !isNaN(v.timestamp)),
    };
  },
};
true
"""

NOTICE = ("(() => { const n = document.getElementById('bx-notice'); "
          "return n && !n.hidden ? n.textContent : ''; })()")

# Page scripts run before the game's. The game reads the fixture's records,
# which are written under the key "testkey" (the page's `Module.brixelEnv`
# is the program's environment).
TEST_KEY = """Object.defineProperty(window, 'Module', { configurable: true, set(m) {
  m.brixelEnv = Object.assign(m.brixelEnv || {}, { BRIXEL_FILE_KEY: 'testkey' });
  Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true }); } });"""
# The browser's storage refusing writes.
FULL = """IDBObjectStore.prototype.put = function() {
  throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };"""
ABORTED = """(() => { const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function(...args) {
    const request = put.apply(this, args); this.transaction.abort(); return request; }; })();"""
# The first opening of the database fails; later ones (the next save) work.
FIRST_OPEN_FAILS = """(() => { const open = IDBFactory.prototype.open; let first = true;
  IDBFactory.prototype.open = function(...args) {
    if (first) { first = false; throw new DOMException('Refused.', 'UnknownError'); }
    return open.apply(this, args); }; })();"""


@dataclass
class Case:
    name: str
    seed: Optional[str]      # the records file's stored value (JavaScript), or none stored
    script: Optional[str]    # run in the game's page before the game
    told: Optional[str]      # a phrase of what the page tells the player; None: nothing
    saved: bool              # the session's settings reach storage
    records: bool            # the reloaded game's top ten shows the fixture's records


SOUND = '{timestamp: new Date(), mode: 0o100666, contents: TABLE}'
CASES = [
    Case('nothing stored', None, None, None, True, False),
    Case('sound records', SOUND, None, None, True, True),
    Case('records with a bad mode', '{timestamp: new Date(), mode: 0, contents: TABLE}', None,
         'repaired', True, True),
    Case('records with a bad timestamp', '{timestamp: 1234, mode: 0o100666, contents: TABLE}',
         None, 'repaired', True, True),
    Case('records without contents', '{timestamp: new Date(), mode: 0o100666}', None,
         'damaged', True, False),
    Case('storage full', SOUND, FULL, 'storage is full', False, True),
    Case('write aborted', SOUND, ABORTED, 'could not be saved', False, True),
    Case('first read fails', SOUND, FIRST_OPEN_FAILS, 'could not be read', False, True),
]


class Site:
    def __init__(self, origin, table):
        self.origin = origin
        self.game = f'{origin}/index.html?seed={journey.SEED}'
        # A page of the site that is not the game, for reaching its storage.
        self.plain = f'{origin}/fonts/LICENSE.txt'
        self.table = table
        self.tops = {}       # records shown (bool) -> the top ten's picture


def start_game(p):
    p.load()
    return p.enter_game()


def entries(b):
    b.evaluate(STORE)
    return b.evaluate('bxStore.entries()')


def run_case(site, case):
    with browser.Browser(log=lambda line: None) as b:
        p = Player(b, site.game, None)
        b.navigate(site.plain)
        b.wait_for("document.readyState === 'complete'", 30, 'the plain page')
        b.evaluate(STORE)
        seeded = None
        if case.seed:
            seeded = b.evaluate(f"(() => {{ const TABLE = Uint8Array.from(atob('{site.table}'), "
                                f"c => c.charCodeAt(0)); return bxStore.seed('{RECORDS}', "
                                f"{case.seed}); }})()")
        b.add_script(TEST_KEY)
        script = b.add_script(case.script) if case.script else None

        start_game(p)
        skinned = set(p.choose_skin(1))
        b.wait_for('!BrixelPage.persisting()', 10, 'the data files to be stored')
        stored = entries(b)
        if seeded:
            check(seeded in stored.values() or
                  any(seeded['bytes'] and e['bytes'] == seeded['bytes'] for e in stored.values()),
                  f'the stored records are gone: {stored}')
        check((SETTINGS in stored) == case.saved,
              'the settings were stored' if not case.saved else
              'the accepted options did not store the settings at once')
        told = b.evaluate(NOTICE)
        if case.told:
            check(case.told in told, f'the page told {told!r}, expected a notice with {case.told!r}')
        else:
            check(told == '', f'the page told {told!r} with nothing wrong')

        if script:
            b.remove_script(script)
        colours = set(start_game(p))
        check(b.evaluate(NOTICE) == '', 'the page tells of trouble again after the reload')
        check((colours == skinned) == case.saved,
              'the skin was kept without being stored' if not case.saved else
              'the skin was not kept across the reload')
        p.click(GAME, SCORES)
        p.wait_window(SCORES_SIZE)
        top = p.table()
        p.click(SCORES_SIZE, SCORES_CLOSE)
        known = site.tops.setdefault(case.records, top)
        check(top == known, 'the top ten does not show the stored records' if case.records else
              'the top ten shows records that were not stored')
        if len(site.tops) == 2:
            check(site.tops[True] != site.tops[False], 'the fixture\'s records do not show')


def mode_change(site):
    """A new game mode is stored at once (a page may be closed without the
    exit screen)."""
    with browser.Browser(log=lambda line: None) as b:
        p = Player(b, site.game, None)
        start_game(p)
        before = (entries(b).get(SETTINGS) or {}).get('bytes')
        p.click(GAME, MODE)
        b.wait_for(f"bxStore.entries().then(e => ((e['{SETTINGS}'] || {{}}).bytes || null) !== "
                   f"{json.dumps(before)})", 15, 'the new mode to be stored')


WAITING = ("(() => { const w = document.getElementById('bx-waiting'); "
           "return w && getComputedStyle(w).display !== 'none' && w.textContent; })()")
STARTED = ("document.querySelector('.bx-window') !== null && "
           "getComputedStyle(document.getElementById('bx-waiting')).display === 'none'")


def waits(b, session):
    """Checks that the tab of `session` waits, saying why, without the game."""
    said = b.wait_for(WAITING, 30, 'the tab to say it waits', session=session)
    check('another tab' in said, f'the waiting tab says {said!r}')
    check(not b.evaluate("document.querySelector('.bx-window') !== null", session=session),
          'a second tab started the game as well')


def two_tabs(site):
    """A second tab of the game waits while the first runs it, and starts
    when the first one's game ends through the exit screen; a third then
    waits for the second, and starts when that tab is closed."""
    with browser.Browser(log=lambda line: None) as b:
        first = next(t for t in b.call('Target.getTargets')['targetInfos'] if t['type'] == 'page')
        p = Player(b, site.game, None)
        start_game(p)
        second, in_second = b.open_tab(site.game)
        waits(b, in_second)
        b.call('Target.activateTarget', {'targetId': first['targetId']})
        p.click(GAME, CLOSE)
        p.wait_window(EXIT_SIZE)
        p.click(EXIT_SIZE, EXIT_YES)
        b.wait_for(STARTED, 30, 'the second tab to start the game', session=in_second)
        _, in_third = b.open_tab(site.game)
        waits(b, in_third)
        b.call('Target.closeTarget', {'targetId': second})
        b.wait_for(STARTED, 30, 'the third tab to start the game', session=in_third)


def main():
    refused = browser.preflight(sys.argv, 2, __doc__)
    if refused is not None:
        return refused
    with open(os.path.join(sys.argv[2], 'records', 'valid.dat'), 'rb') as f:
        table = base64.b64encode(f.read()).decode()
    server = serve_web.start(sys.argv[1])
    site = Site(f'http://127.0.0.1:{server.server_address[1]}', table)
    failed = 0
    try:
        for case in CASES:
            try:
                run_case(site, case)
                print(f'ok: {case.name}')
            except (Failure, browser.ProtocolError) as e:
                print(f'FAIL: {case.name}: {e}')
                failed += 1
        for name, test in (('mode change', mode_change), ('two tabs', two_tabs)):
            try:
                test(site)
                print(f'ok: {name}')
            except (Failure, browser.ProtocolError) as e:
                print(f'FAIL: {name}: {e}')
                failed += 1
    finally:
        server.shutdown()
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
