#!/usr/bin/env python3
"""The web site's figures, in headless Chromium from the local server:

- download: every file the page loads, raw and gzip-compressed (level 9,
  as a static host would send them);
- first_frame_ms: navigation start to the first frame on a canvas (the
  intro); game_frame_ms: to the game screen's first frame, the intro being
  skipped by a key as soon as it shows;
- from a plain static server (no isolation headers: the site's service
  worker isolates the page): plain_first_ms, the first visit of a fresh
  browser (which reloads once through the worker) from the navigation to
  the first frame; plain_second_ms, the next visit; plain_offline_ms, a
  visit with the server stopped; and what the server sent for the first
  and the second visit (plain_first_bytes, plain_second_bytes: the bodies
  of its answers as sent; plain_first_gzip_bytes: those bodies as a host
  that compresses would send them);
- frame_p50_ms / frame_p95_ms / frame_max_ms: during removal animations,
  the time of each whole frame, from the start of the engine's composition
  of the changed areas (in the tick's redraw) to the page's end of its
  putImageData;
- present_p50_ms / present_p95_ms / present_max_ms: the part of each frame
  that presents it, from the presenting thread's start (RGBA conversion, the
  call to the page, putImageData) to the page's end of it;
- cpu_blank_ms_per_s / cpu_idle_ms_per_s / cpu_hidden_ms_per_s: processor
  time of all the browser's processes per second on an empty page (the
  browser's own share), with the game screen idle and shown, then with its
  tab hidden behind another (an empty one); workers_idle_ms_per_s /
  workers_hidden_ms_per_s: the part of it spent on the page's worker
  threads (the game's own threads: its UI thread, tick thread and the
  solver's, and the spare ones of the pool); wakeups_idle_per_s /
  wakeups_hidden_per_s: how often those threads were put on a processor
  (their context switches), which shows a sleeping thread more finely than
  the processor time's 10 ms ticks; page_wakeups_idle_per_s /
  page_wakeups_hidden_per_s: the same of the page's own thread (the main
  thread of the renderer that holds the workers, where the page's script,
  its timers and its animation frames run).

    python3 bench/web_bench.py [SITE_DIR] [--moves N]

The last line holds the figures as key=value pairs.
"""
import argparse
import gzip
import os
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'tests', 'web'))
import browser  # noqa: E402
import journey  # noqa: E402
import serve_web  # noqa: E402

PAGE_FILES = ['index.html', 'brixel.js', 'brixel.wasm', 'brixel.worker.js', 'brixel.data',
              'fonts/LiberationSans-Regular.ttf', 'fonts/LiberationSans-Bold.ttf']


class CountingSite(serve_web.PlainHandler):
    """A plain static host that counts the bodies it sends, raw and as
    gzip would send them; `sent` is reset by the bench."""
    sent = [0, 0]
    lock = threading.Lock()

    def copyfile(self, source, outputfile):
        data = source.read()
        with CountingSite.lock:
            CountingSite.sent[0] += len(data)
            CountingSite.sent[1] += len(gzip.compress(data, 9))
        outputfile.write(data)


def first_frame_s(b, url):
    """Seconds from the navigation to `url` to the first frame of the game,
    through the page's reload if it makes one."""
    t0 = time.monotonic()
    b.navigate(url)
    while True:
        try:
            if b.evaluate('!!(window.BrixelPage && BrixelPage.frames > 0)'):
                return time.monotonic() - t0
            if b.evaluate('!!(window.BrixelLoading && BrixelLoading.failed)'):
                sys.exit('the page failed: ' + b.evaluate('BrixelLoading.failed'))
        except browser.ProtocolError as e:
            if 'context' not in str(e).lower():
                raise
        if time.monotonic() - t0 > 60:
            sys.exit('no frame from the plain server')
        time.sleep(0.01)


def plain_visits(site):
    """The first, second and offline visits from a plain static server:
    their times to the first frame (ms) and what the server sent."""
    server = serve_web.StaticHost(site, CountingSite)
    url = server.url(f'index.html?seed={journey.SEED}')
    figures = {}
    files = sum(len(names) for _, _, names in os.walk(site))
    with browser.Browser(log=lambda line: None) as b:
        for visit in ('first', 'second'):
            CountingSite.sent = [0, 0]
            figures[visit + '_ms'] = first_frame_s(b, url) * 1000
            # The worker's own downloads done too: the whole site in its cache
            # (every file but the worker, and the folder's page './').
            b.wait_for(f"caches.keys().then(n => n.length === 1 && caches.open(n[0]))"
                       f".then(c => c && c.keys()).then(k => k && k.length === {files})",
                       60, "the whole site in the worker's cache")
            figures[visit + '_bytes'], figures[visit + '_gzip_bytes'] = CountingSite.sent
        server.stop()
        figures['offline_ms'] = first_frame_s(b, url) * 1000
    return figures


def download_sizes(site):
    raw = packed = 0
    for name in PAGE_FILES:
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
    return raw, packed


def process_tree(root):
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def stat_ticks(path):
    with open(path) as f:
        name, rest = f.read().rsplit(')', 1)
    fields = rest.split()
    return name.split('(', 1)[1], int(fields[11]) + int(fields[12])


# The browser names the threads of a page's workers so (cut to the 15
# characters a thread's name keeps).
WORKER_THREAD = 'DedicatedWorker'


def context_switches(task):
    with open(f'{task}/status') as f:
        fields = dict(line.split(':', 1) for line in f if ':' in line)
    return int(fields['voluntary_ctxt_switches']) + int(fields['nonvoluntary_ctxt_switches'])


def cpu_ms(root):
    """Processor time (ms) of the process tree and of its worker threads,
    the worker threads' context switches and those of the page's thread."""
    ticks = workers = switches = page = 0
    for pid in process_tree(root):
        try:
            ticks += stat_ticks(f'/proc/{pid}/stat')[1]
            holds_workers = False
            for tid in os.listdir(f'/proc/{pid}/task'):
                task = f'/proc/{pid}/task/{tid}'
                name, used = stat_ticks(f'{task}/stat')
                if name.startswith(WORKER_THREAD):
                    holds_workers = True
                    workers += used
                    switches += context_switches(task)
            if holds_workers:
                page += context_switches(f'/proc/{pid}/task/{pid}')
        except OSError:
            continue
    per_tick = 1000.0 / os.sysconf('SC_CLK_TCK')
    return ticks * per_tick, workers * per_tick, switches, page


def cpu_per_second(b, seconds=5.0):
    """Per second: processor time (ms) of the whole browser and of its
    workers, the workers' wake-ups and the page thread's."""
    before, t0 = cpu_ms(b.proc.pid), time.monotonic()
    time.sleep(seconds)
    after = cpu_ms(b.proc.pid)
    elapsed = time.monotonic() - t0
    return tuple((a - b) / elapsed for a, b in zip(after, before))


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p))] if ordered else 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('site', nargs='?', default=os.path.join(here, '..', 'build', 'web', 'site'))
    parser.add_argument('--moves', type=int, default=20)
    args = parser.parse_args()
    if not browser.find_chromium():
        sys.exit('chromium missing')
    raw, packed = download_sizes(args.site)
    print(f'download: {raw / 1e6:.2f} MB raw, {packed / 1e6:.2f} MB gzip')

    server = serve_web.start(args.site)
    url = f'http://127.0.0.1:{server.server_address[1]}/index.html?seed={journey.SEED}'
    with browser.Browser(log=lambda line: None) as b:
        time.sleep(1)
        blank = cpu_per_second(b)[0]
        p = journey.Player(b, url, None)
        p.load()
        first = b.wait_for('BrixelPage.frames > 0 && BrixelPage.firstFrameAt', 30, 'a frame')
        p.key('Space', ' ', 32, ' ')
        p.wait_window(journey.GAME)
        game = b.wait_for("""(() => { const c = bxTest.canvas(800, 600);
            return c && BrixelPage.frameMoments.length && performance.now(); })()""", 30, 'the game')
        print(f'first frame {first:.0f} ms, game screen {game:.0f} ms after navigation')

        p.point(journey.GAME, journey.AWAY)
        board = p.settle()
        colours = set(board)
        b.evaluate('BrixelPage.frameTimes.length = 0, BrixelPage.wholeFrameTimes.length = 0, '
                   'BrixelPage.frameMoments.length = 0, true')
        for _ in range(args.moves):
            left = journey.pairs(board, colours)
            if not left:
                break
            p.click(journey.GAME, journey.cell(*left[0]))
            p.point(journey.GAME, journey.AWAY)
            p.wait_board_change(board, 'a removal')
            board = p.settle()
        times = b.evaluate('BrixelPage.frameTimes.slice()')
        whole = b.evaluate('BrixelPage.wholeFrameTimes.slice()')
        present = (percentile(times, 0.5), percentile(times, 0.95), max(times))
        frame = (percentile(whole, 0.5), percentile(whole, 0.95), max(whole))
        print(f'{len(times)} frames during {args.moves} removals: '
              f'whole frame p50 {frame[0]:.2f} ms, p95 {frame[1]:.2f} ms, max {frame[2]:.2f} ms; '
              f'its presentation p50 {present[0]:.2f} ms, p95 {present[1]:.2f} ms, '
              f'max {present[2]:.2f} ms')

        # The removals played sounds: the page's audio device stops with
        # the last one.
        idle, workers_idle, wakeups_idle, page_idle = cpu_per_second(b, 10.0)
        other = b.call('Target.createTarget', {'url': 'about:blank'})['targetId']
        b.call('Target.activateTarget', {'targetId': other})
        hidden = b.wait_for("document.visibilityState === 'hidden' && 'hidden'", 5,
                            'the tab to be hidden')
        # The last tick and the page's own work around the change settle first.
        time.sleep(1)
        cpu_hidden, workers_hidden, wakeups_hidden, page_hidden = cpu_per_second(b, 10.0)
        print(f'processor time per second: empty page {blank:.1f} ms, game idle {idle:.1f} ms '
              f'(its workers {workers_idle:.1f} ms, {wakeups_idle:.1f} wake-ups; the page\'s thread '
              f'{page_idle:.1f} wake-ups), {hidden} {cpu_hidden:.1f} ms (its workers '
              f'{workers_hidden:.1f} ms, {wakeups_hidden:.1f} wake-ups; the page\'s thread '
              f'{page_hidden:.1f} wake-ups)')
    server.shutdown()
    plain = plain_visits(args.site)
    print(f"from a plain server: first visit {plain['first_ms']:.0f} ms "
          f"({plain['first_bytes'] / 1e6:.2f} MB sent, {plain['first_gzip_bytes'] / 1e6:.2f} MB "
          f"with gzip), second {plain['second_ms']:.0f} ms ({plain['second_bytes'] / 1e6:.2f} MB "
          f"sent), offline {plain['offline_ms']:.0f} ms")
    print(f"plain_first_ms={plain['first_ms']:.0f} plain_first_bytes={plain['first_bytes']} "
          f"plain_first_gzip_bytes={plain['first_gzip_bytes']} "
          f"plain_second_ms={plain['second_ms']:.0f} plain_second_bytes={plain['second_bytes']} "
          f"plain_offline_ms={plain['offline_ms']:.0f} "
          f'download_raw_bytes={raw} download_gzip_bytes={packed} first_frame_ms={first:.0f} '
          f'game_frame_ms={game:.0f} frames={len(times)} frame_p50_ms={frame[0]:.2f} '
          f'frame_p95_ms={frame[1]:.2f} frame_max_ms={frame[2]:.2f} '
          f'present_p50_ms={present[0]:.2f} present_p95_ms={present[1]:.2f} '
          f'present_max_ms={present[2]:.2f} cpu_blank_ms_per_s={blank:.1f} '
          f'cpu_idle_ms_per_s={idle:.1f} workers_idle_ms_per_s={workers_idle:.1f} '
          f'wakeups_idle_per_s={wakeups_idle:.1f} page_wakeups_idle_per_s={page_idle:.1f} '
          f'cpu_hidden_ms_per_s={cpu_hidden:.1f} workers_hidden_ms_per_s={workers_hidden:.1f} '
          f'wakeups_hidden_per_s={wakeups_hidden:.1f} page_wakeups_hidden_per_s={page_hidden:.1f}')


if __name__ == '__main__':
    main()
