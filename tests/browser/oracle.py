#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser as the oracle of the colour reader.

Reads the hand-written texts of cases.txt, has Debian's headless Chromium draw each one, and writes what it
computes into table.tsv: the body's background and text colours, the colour of a link at the end of the body,
unvisited, visited and active, and the canvas as painted (a pixel of the page outside the body's box: the
root's background, else the body's, else the browser's white). The table is what ./test checks ReadColors
against.

  oracle.py            regenerates table.tsv with the installed chromium
  oracle.py --check    regenerates into memory and names the rows where the browser now answers otherwise

The set-up, fixed here and written at the head of the table: each text is loaded as a file with no declared
charset (a CSS text inside '<!doctype html><style>TEXT</style><body>'), each case of kind file as the page it
names in the tree, with the style sheets beside it (folders/, pages/); then a link is appended to the end of
document.body; the viewport is 1280 x 800 at scale 1, the colour scheme light, scripting on, and colours are
drawn in sRGB (--force-color-profile=srgb). :visited and :active are forced over the DevTools protocol
(CSS.forcePseudoState), whose computed style shows the visited colour that getComputedStyle hides. A colour
the browser keeps in a CSS Color 4 space (lab(), oklch(), color(display-p3 ...)) is taken as it is drawn: the
pixel of a box painted in it on a page of its own.

Only the standard library: the protocol goes over --remote-debugging-pipe (file descriptors 3 and 4, one JSON
message per NUL).
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, 'cases.txt')
TABLE = os.path.join(HERE, 'table.tsv')
ROLES = ('bgcolor', 'text', 'link', 'vlink', 'alink')
SETUP = ('viewport 1280x800 scale 1; prefers-color-scheme light; scripting on; --force-color-profile=srgb; '
         'each text a file:// .html with no declared charset, CSS texts inside '
         '<!doctype html><style>TEXT</style><body>; file cases the page in the tree with its sheets; a link <a href> appended to document.body; '
         ':visited and :active forced with CSS.forcePseudoState')
FLAGS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--disable-quic', '--force-color-profile=srgb',
         '--window-size=1280,800', '--hide-scrollbars', '--remote-debugging-pipe']
TIMEOUT = 20.0


def unescape(text):
    """The bytes a case's text stands for: \\n, \\r, \\t, \\\\ and \\xHH escapes, the rest as UTF-8."""
    out = bytearray()
    raw = text.encode('utf-8')
    i = 0
    while i < len(raw):
        c = raw[i:i + 1]
        if c == b'\\' and i + 1 < len(raw):
            n = raw[i + 1:i + 2]
            if n == b'x':
                out.append(int(raw[i + 2:i + 4], 16))
                i += 4
                continue
            out += {b'n': b'\n', b'r': b'\r', b't': b'\t', b'\\': b'\\'}[n]
            i += 2
            continue
        out += c
        i += 1
    return bytes(out)


def read_cases(path=CASES):
    """name, kind ('html', 'css' or 'file'), note, text as written (escaped) or, for a file, the page's path
    from this folder; one row a line; '#' begins a comment."""
    cases = []
    names = set()
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            fields = line.split('\t')
            if len(fields) != 4 or fields[1] not in ('html', 'css', 'file'):
                sys.exit(f'{path}:{number}: want name, html, css or file, note, text, separated by tabs')
            if fields[1] == 'file' and not os.path.isfile(os.path.join(HERE, fields[3])):
                sys.exit(f'{path}:{number}: no page {fields[3]} in {HERE}')
            if fields[0] in names:
                sys.exit(f'{path}:{number}: the name {fields[0]!r} is given twice')
            names.add(fields[0])
            cases.append(tuple(fields))
    return cases


class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='tintaro-oracle-')
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        flags = FLAGS + ['--user-data-dir=' + self.profile]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # Chromium's sandbox refuses to start as root

        def descriptors():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.process = subprocess.Popen(['chromium'] + flags + ['about:blank'], pass_fds=(3, 4),
                                        preexec_fn=descriptors, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b''
        self.next_id = 0
        self.events = []

    def close(self):
        try:
            self.send('Browser.close')
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _message(self, deadline):
        while b'\0' not in self.buffer:
            if time.monotonic() > deadline:
                raise TimeoutError('the browser did not answer in time')
            import select
            ready, _, _ = select.select([self.from_browser], [], [], 0.5)
            if ready:
                chunk = os.read(self.from_browser, 1 << 16)
                if not chunk:
                    raise RuntimeError('the browser closed its pipe')
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(line)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        deadline = time.monotonic() + TIMEOUT
        while True:
            m = self._message(deadline)
            if m.get('id') == self.next_id:
                if 'error' in m:
                    raise RuntimeError(f'{method}: {m["error"]}')
                return m['result']
            self.events.append(m)

    def wait_event(self, method, session):
        deadline = time.monotonic() + TIMEOUT
        while True:
            for i, m in enumerate(self.events):
                if m.get('method') == method and m.get('sessionId') == session:
                    del self.events[i]
                    return m
            self.events.append(self._message(deadline))

    def page(self):
        target = self.send('Target.createTarget', {'url': 'about:blank'})['targetId']
        session = self.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        for domain in ('Page', 'Runtime', 'DOM', 'CSS'):
            self.send(domain + '.enable', None, session)
        self.send('Emulation.setDeviceMetricsOverride', {'width': 1280, 'height': 800, 'deviceScaleFactor': 1,
                                                         'mobile': False, 'screenWidth': 1280,
                                                         'screenHeight': 800}, session)
        self.send('Emulation.setEmulatedMedia', {'media': '', 'features': [
            {'name': 'prefers-color-scheme', 'value': 'light'}]}, session)
        return session

    def evaluate(self, session, expression):
        result = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True}, session)
        if 'exceptionDetails' in result:
            raise RuntimeError(f'{expression}: {result["exceptionDetails"]}')
        return result['result'].get('value')

    def navigate(self, session, url):
        self.events = [m for m in self.events if m.get('sessionId') != session]
        self.send('Page.navigate', {'url': url}, session)
        self.wait_event('Page.loadEventFired', session)


def png_pixel(data):
    """The first pixel of a PNG, as #RRGGBB: a 1 x 1 picture needs no filter arithmetic."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    i, idat, kind = 8, b'', None
    while i < len(data):
        length = int.from_bytes(data[i:i + 4], 'big')
        name = data[i + 4:i + 8]
        body = data[i + 8:i + 8 + length]
        if name == b'IHDR':
            width, height, depth, kind = body[0:4], body[4:8], body[8], body[9]
            assert depth == 8 and kind in (2, 6), 'an 8-bit RGB picture'
        elif name == b'IDAT':
            idat += body
        i += 12 + length
    raw = zlib.decompress(idat)
    return '#%02X%02X%02X' % (raw[1], raw[2], raw[3])


RGB = re.compile(r'rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)$')


class Oracle:
    def __init__(self):
        self.browser = Browser()
        self.folder = tempfile.mkdtemp(prefix='tintaro-oracle-pages-')
        self.session = self.browser.page()
        self.probe = self.browser.page()
        self.browser.navigate(self.probe, 'data:text/html,<!doctype html><body style="margin:0;background:white">'
                                          '<div id=p style="width:8px;height:8px"></div>')
        self.version = self.browser.send('Browser.getVersion')['product']

    def close(self):
        self.browser.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def painted(self, value):
        """The pixel of a box painted in a colour on a page of its own."""
        self.browser.evaluate(self.probe, 'document.getElementById("p").style.backgroundColor = ' + json.dumps(value))
        self.browser.send('Page.bringToFront', None, self.probe)
        shot = self.browser.send('Page.captureScreenshot', {'format': 'png', 'clip': {
            'x': 2, 'y': 2, 'width': 1, 'height': 1, 'scale': 1}}, self.probe)
        import base64
        return png_pixel(base64.b64decode(shot['data']))

    def drawn(self, value):
        """A computed colour as drawn: #RRGGBB, or 'alpha' for one that is not opaque.

        A colour the browser computes in floating point (color-mix(), a relative colour) is serialized with five
        or six significant digits, too few to tell on which side of a half its 8-bit channels fall. Each such
        number is painted at both ends of what it may stand for, and every colour that comes out is given,
        separated by '|': the browser's own colour is one of them."""
        m = RGB.match(value)
        if m:
            if m.group(4) is not None and float(m.group(4)) < 1:
                return 'alpha'
            return '#%02X%02X%02X' % tuple(int(m.group(k)) for k in (1, 2, 3))
        if re.search(r'/\s*(?!1\))[\d.]+\)$', value) or value.endswith('/ none)'):
            return 'alpha'
        numbers = list(re.finditer(r'-?\d+\.(\d+)', value))
        cut = [n for n in numbers if len(n.group(0).lstrip('-0.').replace('.', '')) >= 5]
        if not cut:
            return self.painted(value)
        import itertools
        seen = set()
        for signs in itertools.product((-1, 1), repeat=len(cut)):
            text, last = '', 0
            for n, sign in zip(cut, signs):
                half = 0.5 * 10 ** -len(n.group(1))
                text += value[last:n.start()] + repr(float(n.group(0)) + sign * half)
                last = n.end()
            seen.add(self.painted(text + value[last:]))
        return '|'.join(sorted(seen))

    def colours(self, kind, text):
        if kind == 'file':
            # The page where it lies, so that its sheets are read from beside it.
            path = os.path.join(HERE, text)
        else:
            page = unescape(text)
            if kind == 'css':
                page = b'<!doctype html><style>' + page + b'</style><body>'
            path = os.path.join(self.folder, 'page.html')
            with open(path, 'wb') as f:
                f.write(page)
        b = self.browser
        b.navigate(self.session, 'file://' + path + '?' + str(time.monotonic_ns()))
        b.send('DOM.getDocument', {'depth': 0}, self.session)
        body = b.evaluate(self.session, '''(() => {
            const a = document.createElement("a");
            a.href = "https://unvisited.invalid/page";
            a.textContent = "link";
            document.body.appendChild(a);
            const s = getComputedStyle(document.body);
            return [s.backgroundColor, s.color];
        })()''')
        handle = b.send('Runtime.evaluate', {'expression': 'document.body.lastElementChild'}, self.session)
        node = b.send('DOM.requestNode', {'objectId': handle['result']['objectId']}, self.session)['nodeId']
        link = []
        for state in ([], ['visited'], ['active']):
            b.send('CSS.forcePseudoState', {'nodeId': node, 'forcedPseudoClasses': state}, self.session)
            style = b.send('CSS.getComputedStyleForNode', {'nodeId': node}, self.session)['computedStyle']
            link.append(next(p['value'] for p in style if p['name'] == 'color'))
        background = '-' if body[0] == 'rgba(0, 0, 0, 0)' else self.drawn(body[0])
        # The canvas where nothing else is drawn: within the body's margin, at the top left of the window.
        # A frameset has no canvas of its own to show: its frames cover the window ('-').
        canvas = '-'
        if b.evaluate(self.session, 'document.body.localName') == 'body':
            b.send('Page.bringToFront', None, self.session)
            shot = b.send('Page.captureScreenshot', {'format': 'png', 'clip': {
                'x': 1, 'y': 1, 'width': 1, 'height': 1, 'scale': 1}}, self.session)
            import base64
            canvas = png_pixel(base64.b64decode(shot['data']))
        return [background] + [self.drawn(v) for v in [body[1]] + link] + [canvas]


def header(version):
    return [f'# Made by tests/browser/oracle.py from cases.txt with {version}; do not edit by hand.',
            f'# Set-up: {SETUP}.',
            '# name, kind, note, background (- for transparent), text, link, visited link, active link, canvas (- for a frameset), '
            'text']


def generate():
    oracle = Oracle()
    try:
        rows = []
        for name, kind, note, text in read_cases():
            try:
                colours = oracle.colours(kind, text)
            except Exception as e:
                sys.exit(f'{name}: {e}')
            rows.append('\t'.join([name, kind, note] + colours + [text]))
        return oracle.version, rows
    finally:
        oracle.close()


def main():
    check = sys.argv[1:] == ['--check']
    if sys.argv[1:] and not check:
        sys.exit('usage: oracle.py [--check]')
    if not shutil.which('chromium'):
        sys.exit('chromium is not installed (apt-get install chromium)')
    version, rows = generate()
    if not check:
        with open(TABLE, 'w', encoding='utf-8') as f:
            f.write('\n'.join(header(version) + rows) + '\n')
        print(f'{len(rows)} rows from {version} written to {TABLE}')
        return
    with open(TABLE, encoding='utf-8') as f:
        old = {line.split('\t', 1)[0]: line.rstrip('\n') for line in f if not line.startswith('#')}
    new = {row.split('\t', 1)[0]: row for row in rows}
    differ = [n for n in new if old.get(n) != new[n]] + [n for n in old if n not in new]
    for n in differ:
        print(f'{n}:\n  table:   {old.get(n, "(no row)")}\n  browser: {new.get(n, "(no case)")}')
    if differ:
        sys.exit(f'{len(differ)} of {len(new)} rows differ from what {version} draws; '
                 f'run tests/browser/oracle.py to take them over on purpose')
    print(f'all {len(new)} rows agree with {version}')


if __name__ == '__main__':
    main()
