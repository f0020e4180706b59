#!/usr/bin/env python3
"""Headless Chromium driven through the DevTools protocol, for the web
build's tests: a small client of our own over --remote-debugging-pipe (JSON
messages ending in a zero byte on file descriptors 3 and 4), so the tests
need nothing but Python and Debian's chromium, never a browser that a tool
downloads, and no network port for the browser.

    browser.py contract DIR PAGE   serves DIR, opens PAGE (a test program's
                                   page) and ends with the program's exit
                                   code, printing its output

Exit code 77 (skipped) when chromium is missing.
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import serve_web  # noqa: E402

CHROMIUM_FLAGS = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--mute-audio', '--autoplay-policy=no-user-gesture-required',
]


class ProtocolError(Exception):
    pass


def find_chromium():
    return shutil.which(os.environ.get('BRIXEL_CHROMIUM', 'chromium'))


class Browser:
    """One Chromium with one page; commands go to the page's session."""

    def __init__(self, width=1024, height=768, log=None):
        self.log = log if log is not None else (lambda line: print(line, flush=True))
        self.profile = tempfile.mkdtemp(prefix='brixel-chromium-')
        to_child, ours_w = os.pipe()
        ours_r, from_child = os.pipe()
        # Out of the way of 3 and 4, which the child gets.
        high = [fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10) for fd in (to_child, from_child)]
        for fd in (to_child, from_child):
            os.close(fd)

        def child_fds():
            os.dup2(high[0], 3)
            os.dup2(high[1], 4)

        self.proc = subprocess.Popen(
            [find_chromium(), *CHROMIUM_FLAGS, f'--user-data-dir={self.profile}',
             '--remote-debugging-pipe', f'--window-size={width},{height}', 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=child_fds, pass_fds=(3, 4), close_fds=True)
        for fd in high:
            os.close(fd)
        self.writer = os.fdopen(ours_w, 'wb', buffering=0)
        self.reader = os.fdopen(ours_r, 'rb', buffering=0)
        self.lock = threading.Condition()
        self.replies = {}
        self.next_id = 0
        self.closed = False
        self.console = []
        threading.Thread(target=self._read, daemon=True).start()
        targets = self.call('Target.getTargets')['targetInfos']
        page = next(t for t in targets if t['type'] == 'page')
        self.session = self.call('Target.attachToTarget',
                                 {'targetId': page['targetId'], 'flatten': True})['sessionId']
        self.page('Page.enable')
        self.page('Runtime.enable')
        self.page('Emulation.setDeviceMetricsOverride',
                  {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})

    def _read(self):
        buffer = b''
        while True:
            chunk = self.reader.read(65536)
            if not chunk:
                break
            buffer += chunk
            while b'\0' in buffer:
                raw, buffer = buffer.split(b'\0', 1)
                self._dispatch(json.loads(raw))
        with self.lock:
            self.closed = True
            self.lock.notify_all()

    def _dispatch(self, message):
        if 'id' in message:
            with self.lock:
                self.replies[message['id']] = message
                self.lock.notify_all()
            return
        method = message.get('method')
        params = message.get('params', {})
        if method == 'Runtime.consoleAPICalled':
            line = ' '.join(str(a.get('value', a.get('description', ''))) for a in params['args'])
            self.console.append(line)
            self.log(line)
        elif method == 'Runtime.exceptionThrown':
            details = params['exceptionDetails']
            line = 'page exception: ' + details.get('exception', {}).get('description',
                                                                           details.get('text', ''))
            self.console.append(line)
            self.log(line)

    def call(self, method, params=None, session=None, timeout=60):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {'id': ident, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        self.writer.write(json.dumps(message).encode() + b'\0')
        deadline = time.monotonic() + timeout
        with self.lock:
            while ident not in self.replies:
                left = deadline - time.monotonic()
                if self.closed or left <= 0:
                    raise ProtocolError(f'no answer to {method}')
                self.lock.wait(left)
            reply = self.replies.pop(ident)
        if 'error' in reply:
            raise ProtocolError(f"{method}: {reply['error'].get('message')}")
        return reply.get('result', {})

    def page(self, method, params=None, timeout=60):
        return self.call(method, params, self.session, timeout)

    def evaluate(self, expression, timeout=60, session=None):
        result = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': True}, session or self.session,
                           timeout)
        if 'exceptionDetails' in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails'].get('text')} "
                                f"{result['result'].get('description', '')}")
        return result['result'].get('value')

    def wait_for(self, expression, timeout, what=None, session=None):
        """Evaluates `expression` (in the page, or in the tab of `session`)
        until it is truthy; its value. `timeout` only bounds a failure: a page
        that gets there never waits for it."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression, session=session)
            if value:
                return value
            if time.monotonic() > deadline:
                raise ProtocolError(f'timed out waiting for {what or expression}')
            time.sleep(0.05)

    def navigate(self, url):
        self.page('Page.navigate', {'url': url})

    def open_tab(self, url):
        """A second tab of the same profile showing `url`: its target id and
        the session that evaluate() and wait_for() take."""
        target = self.call('Target.createTarget', {'url': url})['targetId']
        session = self.call('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        self.call('Runtime.enable', session=session)
        return target, session

    def add_script(self, source):
        """Runs `source` in every document the page loads from now on, before
        the document's own scripts; the identifier that remove_script() takes."""
        return self.page('Page.addScriptToEvaluateOnNewDocument', {'source': source})['identifier']

    def remove_script(self, identifier):
        self.page('Page.removeScriptToEvaluateOnNewDocument', {'identifier': identifier})

    def close(self):
        try:
            self.call('Browser.close', timeout=10)
        except ProtocolError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def preflight(argv, count, usage):
    """For a test script run with `argv`, which takes `count` arguments:
    2 (printing `usage`) when they are not there, 77 (skipped) without
    chromium, None when the test can run."""
    if len(argv) != count + 1:
        print(usage)
        return 2
    if not find_chromium():
        print('chromium missing: skipped')
        return 77
    return None


def run_contract(directory, page):
    server = serve_web.start(directory)
    try:
        with Browser() as browser:
            browser.navigate(f'http://127.0.0.1:{server.server_address[1]}/{page}')
            code = browser.wait_for('window.brixelExitCode', 170, 'the test program to end')
            return int(code) if code is not None else 1
    finally:
        server.shutdown()


def main(argv):
    if not find_chromium():
        print('chromium missing: skipped')
        return 77
    if len(argv) == 4 and argv[1] == 'contract':
        return run_contract(argv[2], argv[3])
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
