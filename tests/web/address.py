#!/usr/bin/env python3
"""The board a web address names, in headless Chromium: "?board=N" starts
with board N, "?today" with the board of the page's local date (the page's
Date fixed before it starts), and a number that names no board starts the
usual game after a message that says so. The boards are checked against the
deal computed here, from the generator's and the date's definitions
(rules/deal.h, rules/daily.h), not from the program.

    address.py SITE_DIR [--keep-screens DIR]   (or KEEP_SCREENS=DIR)

Exit code 77 (skipped) when chromium is missing.
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import journey  # noqa: E402
import serve_web  # noqa: E402
from journey import GAME, AWAY, Failure, Player, check, same_deal  # noqa: E402

MASK = (1 << 64) - 1
DAILY_SALT = 0x2545F4914F6CDD1D


def splitmix(state):
    """The generator's outputs from a seed, one at a time."""
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        yield z ^ (z >> 31)


def deal(number):
    """Board `number` as colour digits, row by row from the top left."""
    source = splitmix(number)
    return [str(1 + (((next(source) >> 32) * 5) >> 32)) for _ in range(225)]


def daily(date):
    day = date.toordinal() - datetime.date(1970, 1, 1).toordinal()
    z = next(splitmix((DAILY_SALT + day) & MASK))
    return 1 + (((z >> 32) * 999_999_999) >> 32)


# The page's clock fixed at noon of a day (local time): `new Date()` answers
# it, every other use of Date is the browser's own.
FIXED_DATE = r"""
(() => {
  const Real = Date;
  const fixed = new Real(%d, %d, %d, 12, 0, 0).getTime();
  window.Date = class extends Real {
    constructor(...args) { if (args.length) super(...args); else super(fixed); }
  };
  window.Date.now = Real.now;
})();
"""

# The page's message box: its text while it shows, else null.
MESSAGE = ("(() => { const m = document.getElementById('bx-message'); "
           "return m && !m.hidden ? document.getElementById('bx-message-text').textContent : null; })()")


def start(p, b, query, script=None):
    """Opens the page at `query`, passes the intro, and returns the board
    once it has settled."""
    p.url = p.base + query
    added = b.add_script(script) if script else None
    try:
        p.load()
    finally:
        if added:
            b.remove_script(added)
    p.wait_window((400, 400))
    p.key('Space', ' ', 32, ' ')
    p.wait_window(GAME)


def run(site, screens):
    server = serve_web.start(site, handler_class=journey.TestSite)
    try:
        with browser.Browser(log=lambda line: None) as b:
            p = Player(b, None, screens)
            p.base = f'http://127.0.0.1:{server.server_address[1]}/index.html'
            try:
                return play(p, b)
            except (Failure, browser.ProtocolError):
                p.shot('address_failure')
                raise
    finally:
        server.shutdown()


def play(p, b):
    # "?board=N": board N, as the desktop builds deal it.
    for number in (1234567, 999_999_999):
        start(p, b, f'?board={number}')
        p.point(GAME, AWAY)
        shown = p.settle()
        check(b.evaluate(MESSAGE) is None, f'?board={number} showed a message')
        check(same_deal(deal(number), shown), f'?board={number} does not show board {number}')
        p.shot(f'address_board_{number}')

    # "?today": the board of the page's date, across a leap day and a year's end.
    for date in (datetime.date(2027, 1, 4), datetime.date(2024, 2, 29), datetime.date(2026, 12, 31)):
        start(p, b, '?today', FIXED_DATE % (date.year, date.month - 1, date.day))
        p.point(GAME, AWAY)
        shown = p.settle()
        number = daily(date)
        check(same_deal(deal(number), shown), f'?today on {date} does not show board {number}')
    check(daily(datetime.date(2027, 1, 4)) == 417533076, 'the day\'s number here disagrees with the pinned one')

    # A number that names no board: the message says why, then the usual game.
    start(p, b, '?board=0')
    said = b.wait_for(MESSAGE, 30, 'the message about ?board=0')
    check('"0", which is not a board number' in said and 'A new board is dealt instead' in said,
          f'?board=0 said {said!r}')
    p.shot('address_board_0')
    b.evaluate("document.getElementById('bx-message-ok').click()")
    b.wait_for(f'({MESSAGE}) === null', 10, 'the message to close')
    p.point(GAME, AWAY)
    shown = p.settle()
    check(len(set(shown)) == 5, f'after ?board=0 the board shows {len(set(shown))} colours, not a fresh deal')
    print('ok: ?board and ?today start with their boards')
    return 0


if __name__ == '__main__':
    sys.exit(journey.main(run))
