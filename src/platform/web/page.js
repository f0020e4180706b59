// The page glue of the web backend, included before the program's own
// script. On the browser's main thread it keeps the desktop (the element
// that holds the windows' frames and canvases), reports pointer, touch and
// key input to the program, shows a bar for each minimised window, plays
// sounds, keeps the data folder in the browser's storage and shows the
// page's closing state. In the program's workers it defines nothing.

var BrixelPage = (typeof document === 'undefined') ? null : (function() {
  'use strict';
  // The game window's outer size: its 800 x 600 client area in a 3-unit
  // frame. A smaller desktop would shrink the window and cut off its foot.
  var GAME_WIDTH = 806, GAME_HEIGHT = 606;
  var DATA = '/data';
  var desktop = null;
  var scale = 1;
  var logical = [GAME_WIDTH, GAME_HEIGHT];
  var windows = new Map();  // page id -> { frame, canvas, ctx }
  var stack = [];           // page ids, back to front
  var scratch = null, scratchCtx = null;
  var audio = null, sounds = new Map(), playingUntil = 0, current = null;
  var page = {
    syncs: 0,          // finished writes to storage (stored or failed)
    frames: 0,         // presentations put on canvases
    sounds: 0,         // sounds started
    firstFrameAt: 0,   // performance.now() of the first one
    closed: false,     // the program has ended
  };

  // Windows-1252 bytes 0x80-0x9F as Unicode; the rest is Latin-1.
  var HIGH = [0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160,
              0x2039, 0x152, 0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
              0x2013, 0x2014, 0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178];
  function char1252(code) {
    return String.fromCharCode(code >= 0x80 && code < 0xA0 ? HIGH[code - 0x80] : code);
  }
  function code1252(ch) {
    var u = ch.charCodeAt(0);
    if (ch.length !== 1) return 0;
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return u;
    var i = HIGH.indexOf(u);
    return i >= 0 ? 0x80 + i : 0;
  }
  // A zero-terminated Windows-1252 text in the program's memory.
  page.text = function(heap, at) {
    var s = '';
    for (var c = heap[at]; c; c = heap[++at]) s += char1252(c);
    return s;
  };

  // The desktop is shown at the largest whole scale at which the game window
  // fits the viewport (a smaller, fractional one on small screens, such as
  // a phone's, which the game then fills); the program sees the viewport in
  // desktop units as its screen.
  function fit() {
    var vw = window.innerWidth, vh = window.innerHeight;
    var fits = Math.min(vw / GAME_WIDTH, vh / GAME_HEIGHT);
    scale = fits >= 1 ? Math.floor(fits) : Math.max(fits, 0.1);
    logical = [Math.max(1, Math.floor(vw / scale)), Math.max(1, Math.floor(vh / scale))];
    desktop.style.width = logical[0] + 'px';
    desktop.style.height = logical[1] + 'px';
    desktop.style.transform = 'scale(' + scale + ')';
    upright(vw, vh);
    // The program keeps its windows inside the new desktop.
    if (windows.size > 0 && !page.closed) Module._brixel_web_input(0, 7, logical[0], logical[1], 0);
  }
  // Phones. Held upright, a phone shows the game too small to tap a piece
  // (its 30 units under 26 CSS pixels): the page asks for it to be turned
  // sideways, where the game fills the screen's height.
  var PIECE = 30, SMALLEST_PIECE = 26;
  function touchScreen() {
    return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  }
  function upright(vw, vh) {
    document.body.classList.toggle('bx-upright',
                                   vh > vw && PIECE * scale < SMALLEST_PIECE && touchScreen());
  }
  // The first tap asks for the whole screen, turned sideways, where the
  // browser allows it (the installed site starts that way already); once
  // granted the page leaves it to the player, who may leave it.
  var wholeScreen = false;
  function askWholeScreen(e) {
    var root = document.documentElement;
    if (wholeScreen || e.pointerType !== 'touch' || document.fullscreenElement ||
        !document.fullscreenEnabled || !root.requestFullscreen ||
        window.matchMedia('(display-mode: fullscreen)').matches) return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(function() {
      wholeScreen = true;
      if (screen.orientation && screen.orientation.lock)
        return screen.orientation.lock('landscape');
    }).catch(function() {});
  }
  page.screen = function() { return logical; };
  page.scale = function() { return scale; };

  function restack() {
    for (var i = 0; i < stack.length; ++i) windows.get(stack[i]).frame.style.zIndex = String(i + 1);
  }
  function toFront(id) {
    var i = stack.indexOf(id);
    if (i >= 0) stack.splice(i, 1);
    stack.push(id);
    restack();
  }

  // A window of client size cw x ch in a frame `side` units wide, `top` at
  // the top; `title` its caption, drawn in the frame when `captioned`.
  page.create = function(id, x, y, ow, oh, side, top, cw, ch, background, title, captioned) {
    var frame = document.createElement('div');
    frame.className = 'bx-window';
    frame.dataset.bx = String(id);
    frame.style.left = x + 'px';
    frame.style.top = y + 'px';
    frame.style.width = ow + 'px';
    frame.style.height = oh + 'px';
    frame.style.display = 'none';
    if (side > 0) frame.style.boxShadow = 'inset 0 0 0 ' + side + 'px #404040';
    var bar = null;
    if (captioned) {
      bar = document.createElement('div');
      bar.className = 'bx-caption';
      bar.style.left = side + 'px';
      bar.style.top = side + 'px';
      bar.style.width = cw + 'px';
      bar.style.height = (top - side) + 'px';
      bar.textContent = title;
      frame.appendChild(bar);
    }
    var canvas = document.createElement('canvas');
    canvas.width = cw;
    canvas.height = ch;
    canvas.style.left = side + 'px';
    canvas.style.top = top + 'px';
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    frame.appendChild(canvas);
    var ctx = canvas.getContext('2d', { alpha: false });
    ctx.fillStyle = 'rgb(' + (background & 255) + ',' + ((background >> 8) & 255) + ',' +
                    ((background >> 16) & 255) + ')';
    ctx.fillRect(0, 0, cw, ch);
    desktop.appendChild(frame);
    windows.set(id, { frame: frame, canvas: canvas, ctx: ctx, bar: bar, caption: title,
                      restore: null, image: new ImageData(cw, ch) });
    if (windows.size === 1 && document.visibilityState === 'hidden') reportVisibility();
    stack.push(id);
    restack();
  };
  // Shows the window, or minimises it (shown false): its frame is hidden
  // and a bar at the foot of the page stands in for it, which the player
  // clicks, taps or presses (Enter, Space: it takes the keyboard focus) to
  // restore it.
  page.show = function(id, shown) {
    var w = windows.get(id);
    if (!w) return;
    var wasHidden = w.frame.style.display === 'none';
    w.frame.style.display = shown ? 'block' : 'none';
    if (shown) {
      undock(w);
      if (wasHidden) toFront(id);
      // The page's loading state ends with the first window shown.
      if (Module['brixelStarted']) Module['brixelStarted']();
    } else {
      dock(id, w);
    }
  };
  function restoreText(w) { return w.caption || document.title; }
  function dock(id, w) {
    if (w.restore) return;
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'bx-restore';
    var caption = document.createElement('span');
    caption.className = 'bx-restore-caption';
    caption.textContent = restoreText(w);
    var action = document.createElement('span');
    action.className = 'bx-restore-action';
    action.textContent = 'Restore';
    button.appendChild(caption);
    button.appendChild(action);
    button.setAttribute('aria-label', 'Restore ' + restoreText(w));
    // The program shows the window again (page.show) when it restores it.
    button.addEventListener('click', function() {
      if (!page.closed) Module._brixel_web_input(id, 9, 0, 0, 0);
    });
    w.restore = button;
    document.getElementById('bx-dock').appendChild(button);
    button.focus();
  }
  function undock(w) {
    if (!w.restore) return;
    w.restore.remove();
    w.restore = null;
  }
  page.move = function(id, x, y) {
    var w = windows.get(id);
    if (!w) return;
    w.frame.style.left = x + 'px';
    w.frame.style.top = y + 'px';
  };
  page.title = function(id, title) {
    var w = windows.get(id);
    if (!w) return;
    w.caption = title;
    if (w.bar) w.bar.textContent = title;
    if (w.restore) {
      w.restore.firstChild.textContent = restoreText(w);
      w.restore.setAttribute('aria-label', 'Restore ' + restoreText(w));
    }
  };
  page.raise = function(id) { if (windows.has(id)) toFront(id); };
  page.placeBehind = function(id, front) {
    if (!windows.has(id) || !windows.has(front)) return;
    stack.splice(stack.indexOf(id), 1);
    stack.splice(stack.indexOf(front), 0, id);
    restack();
  };
  page.destroy = function(id) {
    var w = windows.get(id);
    if (!w) return;
    undock(w);
    w.frame.remove();
    windows.delete(id);
    stack.splice(stack.indexOf(id), 1);
  };
  // Puts width x height RGBA pixels from heap[at] at (x, y). ImageData cannot
  // view shared memory: the rows go into the window's own image first, and
  // only its changed part is put.
  page.put = function(id, x, y, width, height, heap, at) {
    var w = windows.get(id);
    if (!w) return;
    var image = w.image;
    var row = width * 4;
    for (var r = 0; r < height; ++r)
      image.data.set(heap.subarray(at + r * row, at + (r + 1) * row), ((y + r) * image.width + x) * 4);
    w.ctx.putImageData(image, 0, 0, x, y, width, height);
  };
  // One presentation done (its rectangles put), begun at `started`, ending
  // a frame whose composition began at `frame`: the measurements the
  // benchmark reads (for the last 2000 presentations, in ms on this
  // thread's clock: the presentation's time, the whole frame's time, and
  // their moments).
  page.frameTimes = [];
  page.wholeFrameTimes = [];
  page.frameMoments = [];
  page.presented = function(started, frame) {
    var now = performance.now();
    if (page.frames++ === 0) page.firstFrameAt = now;
    page.frameTimes.push(now - started);
    page.wholeFrameTimes.push(now - frame);
    page.frameMoments.push(now);
    if (page.frameTimes.length > 2000) {
      page.frameTimes.shift();
      page.wholeFrameTimes.shift();
      page.frameMoments.shift();
    }
  };
  page.pixel = function(id, x, y) {
    var w = windows.get(id);
    if (!w) return -1;
    var d = w.ctx.getImageData(x, y, 1, 1).data;
    return (d[0] << 16) | (d[1] << 8) | d[2];
  };

  // A left click at a client position of a window, as pointer events on its
  // canvas (test drivers use it).
  page.click = function(id, x, y) {
    var w = windows.get(id);
    if (!w) return;
    var r = w.canvas.getBoundingClientRect();
    var at = { clientX: r.left + (x + 0.5) * scale, clientY: r.top + (y + 0.5) * scale,
               button: 0, buttons: 1, pointerId: 1, isPrimary: true, bubbles: true };
    w.canvas.dispatchEvent(new PointerEvent('pointerdown', at));
    at.buttons = 0;
    w.canvas.dispatchEvent(new PointerEvent('pointerup', at));
  };

  // Text: the shipped faces (index.html loads them before the program starts).
  function scratchContext(width, height) {
    if (!scratch) {
      scratch = document.createElement('canvas');
      scratchCtx = scratch.getContext('2d', { willReadFrequently: true });
    }
    if (scratch.width < width) scratch.width = width;
    if (scratch.height < height) scratch.height = height;
    return scratchCtx;
  }
  page.advances = function(font, scaleX) {
    var ctx = scratchContext(1, 1);
    ctx.font = font;
    var widths = new Float32Array(256);
    for (var c = 32; c < 256; ++c) widths[c] = ctx.measureText(char1252(c)).width * scaleX;
    return widths;
  };
  // Grey levels (0-255) of the characters drawn white at their pen positions.
  page.drawText = function(font, scaleX, codes, xs, baseline, width, height) {
    var ctx = scratchContext(width, height);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, width, height);
    ctx.font = font;
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    for (var i = 0; i < codes.length; ++i) {
      if (codes[i] < 32) continue;
      ctx.setTransform(scaleX, 0, 0, 1, xs[i], baseline);
      ctx.fillText(char1252(codes[i]), 0, 0);
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    var rgba = ctx.getImageData(0, 0, width, height).data;
    var grey = new Uint8Array(width * height);
    for (var p = 0; p < grey.length; ++p) grey[p] = rgba[4 * p + 3];
    return grey;
  };

  // Sound: Web Audio, allowed from the first gesture on. A request while a
  // sound plays is dropped; a missing file is silent. The audio device runs
  // only while a sound plays (a running context costs processor time even
  // when silent), and never while the page is hidden.
  function startAudio() {
    if (audio) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    audio.suspend();
    try {
      FS.readdir('/WAV').forEach(function(name) {
        if (/\.wav$/i.test(name)) decode('/WAV/' + name);
      });
    } catch (e) {}
  }
  function decode(path) {
    if (sounds.has(path)) return;
    sounds.set(path, null);
    var bytes;
    try { bytes = FS.readFile(path); } catch (e) { return; }
    audio.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length),
                          function(buffer) { sounds.set(path, buffer); }, function() {});
  }
  page.play = function(path) {
    if (!audio || document.visibilityState === 'hidden') return;
    if (path.charAt(0) !== '/') path = '/' + path.replace(/\\/g, '/');
    path = path.replace(/\/+/g, '/');
    if (performance.now() < playingUntil) return;
    var buffer = sounds.get(path);
    if (buffer === undefined) decode(path);
    if (!buffer) return;
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    // The device stops with the last sound started.
    current = source;
    source.onended = function() {
      if (current === source) {
        current = null;
        audio.suspend();
      }
    };
    audio.resume();
    source.start();
    page.sounds++;
    // The device may take a moment to start: the sound counts as playing
    // from now until its length after that.
    playingUntil = performance.now() + buffer.duration * 1000;
  };
  // The program is told each change (it stops its ticks while hidden); a
  // page that starts hidden tells it with its first window.
  function reportVisibility() {
    if (page.closed) return;
    Module._brixel_web_input(0, 8, document.visibilityState === 'hidden' ? 0 : 1, 0, 0);
  }
  document.addEventListener('visibilitychange', function() {
    if (audio && document.visibilityState === 'hidden') audio.suspend();
    if (windows.size > 0) reportVisibility();
  });

  page.open = function(address) {
    var opened = window.open(address, '_blank', 'noopener');
    return opened !== undefined;
  };

  // The clipboard: a copy through a selected scratch field (synchronous, and
  // allowed while the key press that asked for it is recent); where the page
  // refuses that, the asynchronous clipboard interface. `page.clipboard`
  // keeps the last text asked for, which the tests read back.
  page.clipboard = null;
  page.copy = function(text) {
    page.clipboard = text;
    var focused = document.activeElement;
    var field = document.createElement('textarea');
    field.value = text;
    field.setAttribute('readonly', '');
    field.style.position = 'fixed';
    field.style.opacity = '0';
    document.body.appendChild(field);
    field.select();
    var copied = false;
    try { copied = document.execCommand('copy'); } catch (e) { copied = false; }
    document.body.removeChild(field);
    if (focused && focused.focus) focused.focus();
    if (copied) return true;
    if (!navigator.clipboard || !navigator.clipboard.writeText) return false;
    navigator.clipboard.writeText(text).catch(function(error) {
      console.warn('The clipboard refused the copy: ' + error);
    });
    return true;
  };

  // Today's board and a result to pass on. These keep to this block.
  //
  // The address may name a board to play at the start, "?board=N", or ask
  // for today's, "?today"; the program reads the request from BRIXEL_BOARD
  // (the digits as given, or "today") and judges it itself, so that a wrong
  // number is told to the player in the game's words. `page.today` is the
  // page's local date (a test may replace Date before the page starts);
  // `page.share` opens the browser's share sheet where there is one, which
  // the browser allows only while the click that asked for it is recent,
  // and keeps the last text shared in `page.shared` for the tests.
  (function() {
    var query = new URLSearchParams(location.search);
    var env = Module['brixelEnv'] = Module['brixelEnv'] || {};
    if (query.has('board')) env['BRIXEL_BOARD'] = query.get('board');
    else if (query.has('today')) env['BRIXEL_BOARD'] = 'today';
  })();
  page.today = function() {
    var now = new Date();
    return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
  };
  page.shared = null;
  page.share = function(text) {
    var data = { text: text };
    if (typeof navigator.share !== 'function') return false;
    if (typeof navigator.canShare === 'function' && !navigator.canShare(data)) return false;
    try {
      navigator.share(data).catch(function(error) {
        // The player closed the sheet: nothing to do. Any other refusal
        // (the gesture too old, the page not allowed) copies instead, and
        // says so: the game has already said the sheet took it.
        if (error && error.name === 'AbortError') return;
        console.warn('The share sheet refused the result: ' + error);
        tell('share', page.copy(text) ?
             'The share sheet did not open, so the result was copied to the clipboard instead.' :
             'The share sheet did not open, and the result could not be copied either.');
      });
    } catch (e) {
      return false;
    }
    page.shared = text;
    return true;
  };

  page.message = function(text) {
    var box = document.getElementById('bx-message');
    document.getElementById('bx-message-text').textContent = text;
    box.hidden = false;
    var ok = document.getElementById('bx-message-ok');
    ok.onclick = function() {
      box.hidden = true;
      Module._brixel_web_message_done();
    };
    ok.focus();
  };

  // Files: the data folder is kept in IndexedDB, in the layout earlier
  // builds wrote: database "/data", object store FILE_DATA, one entry per
  // file under its path, { timestamp: Date, mode, contents: Uint8Array }.
  // It is read once before the program starts; from then on each file
  // closed after writing, renamed or removed in the folder is written
  // through at once, one transaction per change, and every result is
  // checked. Nothing that could not be read is deleted or written over: an
  // entry whose contents are bytes but whose mode or timestamp is bad is
  // repaired; any other is moved to a key outside the folder
  // ("damaged:<path>") and kept; when the folder cannot be read at all, the
  // session stores nothing. Each kind of trouble is told in the page once.
  // Folders made in the data folder are not stored: a file's folders are
  // made again when it is read.
  var STORE = 'FILE_DATA', STORE_VERSION = 21;
  var FILE_MODE = 33206;      // a regular file, read and write for all (0100666)
  var db = null;              // null: nothing is stored this session
  var writing = 0;            // write transactions not finished
  var untouchable = new Set(); // paths whose stored entry could not be read or moved aside
  var told = new Set();
  var TOLD = {
    unread: 'Your settings and records could not be read from this browser\'s storage. The ' +
            'game starts without them and saves nothing until the page is loaded again, so ' +
            'that the stored ones are not replaced.',
    full: 'Your settings and records could not be saved in this browser: its storage is full.',
    refused: 'Your settings and records could not be saved in this browser: it refused to ' +
             'store them.',
  };
  // A notice in the page, once per kind and session; the player closes it.
  function tell(kind, text) {
    if (told.has(kind)) return;
    told.add(kind);
    var box = document.getElementById('bx-notice'), lines = document.getElementById('bx-notice-text');
    if (!box || !lines) return console.warn(text);
    var line = document.createElement('p');
    line.textContent = text;
    lines.appendChild(line);
    box.hidden = false;
    document.getElementById('bx-notice-ok').onclick = function() {
      box.hidden = true;
      lines.textContent = '';
    };
  }
  function failedWrite(error) {
    console.warn('A write to storage failed: ' + error);
    if (error && error.name === 'QuotaExceededError') tell('full', TOLD.full);
    else tell('refused', TOLD.refused);
  }
  // "file a.dat was" or "files a.dat, b.dat were".
  function filesWere(paths) {
    var names = paths.map(function(p) { return p.slice(DATA.length + 1); }).join(', ');
    return paths.length === 1 ? 'file ' + names + ' was' : 'files ' + names + ' were';
  }

  function openStore(done) {
    var request;
    try {
      request = indexedDB.open(DATA, STORE_VERSION);
    } catch (e) {
      return done(e);
    }
    request.onupgradeneeded = function() {
      var base = request.result;
      var store = base.objectStoreNames.contains(STORE) ? request.transaction.objectStore(STORE)
                                                        : base.createObjectStore(STORE);
      // Earlier builds find the entries through this index.
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = function() { done(null, request.result); };
    request.onerror = function(e) {
      e.preventDefault();
      done(request.error);
    };
  }
  // Calls done(error, items) once; items: every key of the store, and for
  // the data folder's keys the value or the error of reading it.
  function readAll(base, done) {
    var items = [], transaction;
    try {
      transaction = base.transaction(STORE, 'readonly');
      var store = transaction.objectStore(STORE);
      store.getAllKeys().onsuccess = function(e) {
        e.target.result.forEach(function(key) {
          var item = { key: key, value: undefined, error: null };
          items.push(item);
          if (!inData(key)) return;
          var get = store.get(key);
          get.onsuccess = function() { item.value = get.result; };
          get.onerror = function(event) {
            event.preventDefault();  // the other entries are still read
            item.error = get.error || new Error('unreadable');
          };
        });
      };
    } catch (e) {
      return done(e);
    }
    transaction.oncomplete = function() { done(null, items); };
    transaction.onabort = function() { done(transaction.error || new Error('the read was aborted')); };
  }
  // One transaction of puts ({ key, value }) and deletions ({ key }); calls
  // done(error) once it has finished, error null when it is stored.
  function transact(changes, done) {
    var transaction, thrown = null, finished = false;
    function finish(error) {
      if (finished) return;
      finished = true;
      done(error);
    }
    try {
      // Complete only once on disk: a finished write survives a crash.
      transaction = db.transaction(STORE, 'readwrite', { durability: 'strict' });
    } catch (e) {
      return finish(e);
    }
    transaction.oncomplete = function() { finish(null); };
    transaction.onabort = function() {
      finish(transaction.error || thrown || new DOMException('The write was aborted.', 'AbortError'));
    };
    try {
      var store = transaction.objectStore(STORE);
      changes.forEach(function(c) {
        if ('value' in c) store.put(c.value, c.key);
        else store.delete(c.key);
      });
    } catch (e) {
      // Nothing of the change is stored: its transaction ends aborted.
      thrown = e;
      try { transaction.abort(); } catch (ignored) {}
    }
  }

  function bytesOf(contents) {
    if (ArrayBuffer.isView(contents))
      return new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
    if (contents instanceof ArrayBuffer) return new Uint8Array(contents);
    if (Array.isArray(contents) && contents.every(function(b) { return b === (b & 255); }))
      return Uint8Array.from(contents);
    return null;
  }
  function isDate(t) { return t instanceof Date && !isNaN(t.getTime()); }
  // What a stored value makes in the folder: { folder: true }, or a file
  // { bytes, mode, timestamp, repaired: whether the value must be stored
  // again }; null when it cannot be read.
  function readEntry(value) {
    if (!value || typeof value !== 'object') return null;
    var mode = typeof value.mode === 'number' ? value.mode : 0;
    var bytes = bytesOf(value.contents);
    if (!bytes) return FS.isDir(mode) && value.contents === undefined ? { folder: true } : null;
    var sound = FS.isFile(mode) && isDate(value.timestamp) && value.contents instanceof Uint8Array;
    return { bytes: bytes, mode: FS.isFile(mode) ? mode : FILE_MODE, repaired: !sound,
             timestamp: isDate(value.timestamp) ? value.timestamp : new Date() };
  }
  function place(path, entry) {
    if (entry.folder) return FS.mkdirTree(path);
    try {
      FS.mkdirTree(PATH.dirname(path));
      FS.writeFile(path, entry.bytes);
      FS.chmod(path, entry.mode);
      FS.utime(path, entry.timestamp.getTime(), entry.timestamp.getTime());
    } catch (e) {
      try { FS.unlink(path); } catch (ignored) {}
      throw e;
    }
  }
  function asideKey(path, keys) {
    var key = 'damaged:' + path;
    for (var n = 2; keys.has(key); ++n) key = 'damaged:' + path + ' (' + n + ')';
    keys.add(key);
    return key;
  }
  // The entries into the folder; the damaged ones repaired or moved aside
  // in one transaction before the program starts.
  function settle(items, done) {
    var keys = new Set(items.map(function(item) { return item.key; }));
    var fixes = [], repaired = [], damaged = [], aside = [];
    items.filter(function(item) { return inData(item.key) && PATH.normalize(item.key) === item.key; })
      .sort(function(a, b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : 0; })
      .forEach(function(item) {
        var path = item.key, entry = item.error ? null : readEntry(item.value);
        try {
          if (entry) place(path, entry);
        } catch (e) {
          entry = null;
        }
        if (entry && entry.repaired) {
          repaired.push(path);
          fixes.push({ key: path, value: { timestamp: entry.timestamp, mode: entry.mode,
                                           contents: entry.bytes } });
        } else if (!entry) {
          damaged.push(path);
          // Never written this session unless it is moved aside.
          untouchable.add(path);
          if (item.error) return;
          aside.push(path);
          fixes.push({ key: asideKey(path, keys), value: item.value }, { key: path });
        }
      });
    if (repaired.length)
      tell('repaired', 'The game\'s ' + filesWere(repaired) + ' damaged in this browser\'s storage ' +
                       'and ' + (repaired.length === 1 ? 'has' : 'have') + ' been repaired.');
    if (damaged.length)
      tell('damaged', 'The game\'s ' + filesWere(damaged) + ' damaged in this browser\'s storage ' +
                      'and cannot be read. The game starts without ' +
                      (damaged.length === 1 ? 'it' : 'them') + ', and the damaged data is kept.');
    if (!fixes.length) return done();
    transact(fixes, function(error) {
      if (error) failedWrite(error);
      else aside.forEach(function(path) { untouchable.delete(path); });
      done();
    });
  }
  function load(done) {
    function unreadable(error) {
      console.warn('The data folder could not be read from storage: ' + error);
      tell('unread', TOLD.unread);
      done();
    }
    openStore(function(error, base) {
      if (error) return unreadable(error);
      readAll(base, function(error, items) {
        if (error) {
          base.close();
          return unreadable(error);
        }
        db = base;
        settle(items, done);
      });
    });
  }

  function writeThrough(changes) {
    if (!db) return;
    var kept = changes.filter(function(c) { return untouchable.has(c.key); });
    if (kept.length)
      tell('kept', 'The game\'s ' + filesWere(kept.map(function(c) { return c.key; })) +
                   ' not saved in this browser, so that the damaged data stored there is kept.');
    changes = changes.filter(function(c) { return !untouchable.has(c.key); });
    if (!changes.length) return;
    ++writing;
    transact(changes, function(error) {
      --writing;
      page.syncs++;
      if (error) failedWrite(error);
      if (writing === 0 && page.closed) releaseGame();
    });
  }
  function inData(path) { return typeof path === 'string' && path.indexOf(DATA + '/') === 0; }
  // The file at `path` stored, with `more` changes in the same transaction.
  function storeFile(path, more) {
    var changes = more;
    try {
      var stat = FS.stat(path);
      if (FS.isFile(stat.mode))
        changes = [{ key: path, value: { timestamp: stat.mtime, mode: stat.mode,
                                         contents: FS.readFile(path) } }].concat(more);
    } catch (e) {}
    writeThrough(changes);
  }
  function watchWrites() {
    var close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function(stream) {
      var node = stream && stream.node, written = stream && (stream.flags & 3) !== 0;
      var path = written && node ? FS.getPath(node) : null;
      var result = close.apply(this, arguments);
      // Still the file of that name (not removed or replaced while open).
      if (inData(path)) {
        var now = null;
        try { now = FS.lookupPath(path).node; } catch (e) {}
        if (now === node) storeFile(path, []);
      }
      return result;
    };
    // A rename stores the new name and removes the old one at once: the
    // records' atomic save ends in one.
    FS.rename = function(from, to) {
      from = PATH_FS.resolve(from);
      to = PATH_FS.resolve(to);
      var result = rename.call(this, from, to);
      var gone = inData(from) && from !== to ? [{ key: from }] : [];
      if (inData(to)) storeFile(to, gone);
      else writeThrough(gone);
      return result;
    };
    FS.unlink = function(path) {
      path = PATH_FS.resolve(path);
      var result = unlink.call(this, path);
      if (inData(path)) writeThrough([{ key: path }]);
      return result;
    };
  }
  page.persisting = function() { return writing > 0; };

  // One running game per origin: two pages that each read the folder at
  // their start and then write their own files through would replace each
  // other's records. A second page waits, saying so, and starts when the
  // first one is closed or reloaded, or its game has ended and its last
  // writes are done.
  var LOCK = 'brixel-game';
  var releaseGame = function() {};
  function holdGame(start) {
    var started = false;
    function held() {
      if (started) return;
      started = true;
      document.body.classList.remove('bx-waiting');
      start();
      return new Promise(function(resolve) { releaseGame = resolve; });
    }
    var locks = navigator.locks;
    if (!locks) return held();
    locks.request(LOCK, { ifAvailable: true }, function(lock) {
      if (lock) return held();
      // Shown over the loading state, which is back once this page holds
      // the lock, until the game's first window shows.
      document.body.classList.add('bx-waiting');
      return locks.request(LOCK, held);
    }).catch(function(error) {
      console.warn('The page lock failed: ' + error);
      held();
    });
  }

  page.ended = function() {
    if (page.closed) return;
    page.closed = true;
    document.body.classList.add('bx-ended');
    if (writing === 0) releaseGame();
  };

  // Input: positions in desktop units with the window under the pointer.
  function windowAt(e) {
    var el = document.elementFromPoint(e.clientX, e.clientY);
    var frame = el && el.closest ? el.closest('.bx-window') : null;
    return frame ? Number(frame.dataset.bx) : 0;
  }
  function report(kind, e, key) {
    if (page.closed) return;
    var r = desktop.getBoundingClientRect();
    var x = Math.floor((e.clientX - r.left) / scale), y = Math.floor((e.clientY - r.top) / scale);
    Module._brixel_web_input(windowAt(e), kind, x, y, key >>> 0);
  }
  // The engine's virtual-key codes (platform.h's VirtualKey, the Win32
  // values): a letter key as its capital (KeyZ 90, with Ctrl too), F1 to F12
  // as 112 to 123.
  var VK = { Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, Escape: 27, Space: 32, PageUp: 33,
             PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39,
             ArrowDown: 40, Insert: 45, Delete: 46, ShiftLeft: 16, ShiftRight: 16,
             ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18 };
  function virtualKey(e) {
    var c = e.code || '';
    if (/^Key[A-Z]$/.test(c)) return c.charCodeAt(3);
    if (/^Digit[0-9]$/.test(c)) return c.charCodeAt(5);
    if (/^F([1-9]|1[0-2])$/.test(c)) return 111 + Number(c.slice(1));
    if (/^Numpad[0-9]$/.test(c)) return 96 + Number(c.slice(6));
    return VK[c] || 0;
  }
  // Keys the browser keeps: reload, full screen, developer tools, and every
  // Ctrl combination but the game's own: Z and Y (undo, redo), G (the board
  // number) and C (copy the board number).
  function browserKey(e) {
    return e.code === 'F5' || e.code === 'F11' || e.code === 'F12' ||
           ((e.ctrlKey || e.metaKey) && !/^Key[ZYGC]$/.test(e.code));
  }
  var CONTROL_CHAR = { 8: 8, 9: 9, 13: 13, 27: 27 };
  // The modifier bits that go with a key (x of its input): Shift 1, Ctrl 2.
  function modifiers(e) { return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0); }
  // Keys pressed on the page's own controls (the bar of a minimised window)
  // are theirs.
  function onPageControl(e) {
    return e.target instanceof Element && e.target.closest('#bx-dock') !== null;
  }
  function listen() {
    desktop.addEventListener('pointerdown', function(e) {
      startAudio();
      askWholeScreen(e);
      try { desktop.setPointerCapture(e.pointerId); } catch (err) {}
      // A touch has no hover: the position comes first, so a tap is a click there.
      report(0, e, 0);
      report(1, e, e.button < 0 ? 0 : e.button);
      e.preventDefault();
    });
    desktop.addEventListener('pointermove', function(e) { report(0, e, 0); });
    desktop.addEventListener('pointerup', function(e) {
      report(2, e, e.button < 0 ? 0 : e.button);
      e.preventDefault();
    });
    desktop.addEventListener('pointercancel', function(e) { report(2, e, 0); });
    desktop.addEventListener('pointerleave', function(e) { report(6, e, 0); });
    desktop.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    window.addEventListener('keydown', function(e) {
      startAudio();
      if (page.closed || browserKey(e) || onPageControl(e)) return;
      var vk = virtualKey(e);
      if (vk) Module._brixel_web_input(0, 3, modifiers(e), 0, vk);
      var ch = 0;
      if (e.ctrlKey && vk >= 65 && vk <= 90) ch = vk - 64;
      else if (CONTROL_CHAR[vk]) ch = CONTROL_CHAR[vk];
      else if (e.key && e.key.length === 1 && !e.altKey && !e.metaKey) ch = code1252(e.key);
      if (ch) Module._brixel_web_input(0, 5, 0, 0, ch);
      if (vk || ch) e.preventDefault();
    });
    window.addEventListener('keyup', function(e) {
      if (page.closed || browserKey(e) || onPageControl(e)) return;
      var vk = virtualKey(e);
      if (vk) Module._brixel_web_input(0, 4, modifiers(e), 0, vk);
    });
    window.addEventListener('resize', fit);
    // A closed or reloaded page ends the session: the settings are saved.
    window.addEventListener('pagehide', function() {
      if (!page.closed) Module._brixel_web_end_session();
    });
  }

  Module['preRun'] = [].concat(Module['preRun'] || [], function() {
    desktop = document.getElementById('bx-desktop');
    fit();
    listen();
    FS.mkdir(DATA);
    FS.chdir(DATA);
    ENV['BRIXEL_WORKDIR'] = DATA;
    if (Module['brixelEnv']) Object.assign(ENV, Module['brixelEnv']);
    addRunDependency('brixel-data');
    holdGame(function() {
      load(function() {
        watchWrites();
        removeRunDependency('brixel-data');
      });
    });
  });
  return page;
})();
if (BrixelPage) window.BrixelPage = BrixelPage;
