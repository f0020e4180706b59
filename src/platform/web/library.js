// The page side of the web backend's calls (backend.h lists them). Each runs
// on the browser's main thread: the calls are proxied there synchronously
// from the thread that makes them, so pointers into the program's memory
// stay valid for the call. BrixelPage (page.js) holds the page's state.

mergeInto(LibraryManager.library, {
  brixel_web_create__proxy: 'sync',
  brixel_web_create__sig: 'viiiiiiiiiiii',
  brixel_web_create: function(id, x, y, outerWidth, outerHeight, side, top, clientWidth,
                              clientHeight, background, title, captioned) {
    BrixelPage.create(id, x, y, outerWidth, outerHeight, side, top, clientWidth, clientHeight,
                      background, BrixelPage.text(HEAPU8, title), captioned != 0);
  },

  brixel_web_show__proxy: 'sync',
  brixel_web_show__sig: 'vii',
  brixel_web_show: function(id, shown) { BrixelPage.show(id, shown != 0); },

  brixel_web_move__proxy: 'sync',
  brixel_web_move__sig: 'viii',
  brixel_web_move: function(id, x, y) { BrixelPage.move(id, x, y); },

  brixel_web_title__proxy: 'sync',
  brixel_web_title__sig: 'vii',
  brixel_web_title: function(id, title) { BrixelPage.title(id, BrixelPage.text(HEAPU8, title)); },

  brixel_web_raise__proxy: 'sync',
  brixel_web_raise__sig: 'vi',
  brixel_web_raise: function(id) { BrixelPage.raise(id); },

  brixel_web_place_behind__proxy: 'sync',
  brixel_web_place_behind__sig: 'vii',
  brixel_web_place_behind: function(id, front) { BrixelPage.placeBehind(id, front); },

  brixel_web_destroy__proxy: 'sync',
  brixel_web_destroy__sig: 'vi',
  brixel_web_destroy: function(id) { BrixelPage.destroy(id); },

  brixel_web_put__proxy: 'sync',
  brixel_web_put__sig: 'viiiidd',
  // started: when the presenting thread began the presentation; frame: when
  // it began composing the frame (both its emscripten_get_now(), which shares
  // this thread's clock).
  brixel_web_put: function(id, boxes, count, rgba, started, frame) {
    var b = boxes >> 2;
    var at = rgba;
    for (var i = 0; i < count; ++i, b += 4) {
      var w = HEAP32[b + 2], h = HEAP32[b + 3];
      BrixelPage.put(id, HEAP32[b], HEAP32[b + 1], w, h, HEAPU8, at);
      at += w * h * 4;
    }
    BrixelPage.presented(started, frame);
  },

  brixel_web_pixel__proxy: 'sync',
  brixel_web_pixel__sig: 'iiii',
  brixel_web_pixel: function(id, x, y) { return BrixelPage.pixel(id, x, y); },

  brixel_web_screen__proxy: 'sync',
  brixel_web_screen__sig: 'vi',
  brixel_web_screen: function(size) {
    var s = BrixelPage.screen();
    HEAP32[size >> 2] = s[0];
    HEAP32[(size >> 2) + 1] = s[1];
  },

  brixel_web_advances__proxy: 'sync',
  brixel_web_advances__sig: 'vidi',
  brixel_web_advances: function(font, scaleX, advances) {
    var widths = BrixelPage.advances(UTF8ToString(font), scaleX);
    HEAPF32.set(widths, advances >> 2);
  },

  brixel_web_text__proxy: 'sync',
  brixel_web_text__sig: 'vidiiiiiii',
  brixel_web_text: function(font, scaleX, codes, xs, count, baseline, width, height, coverage) {
    var grey = BrixelPage.drawText(UTF8ToString(font), scaleX, HEAPU8.slice(codes, codes + count),
                                   HEAP32.slice(xs >> 2, (xs >> 2) + count), baseline, width, height);
    HEAPU8.set(grey, coverage);
  },

  brixel_web_play__proxy: 'sync',
  brixel_web_play__sig: 'vi',
  brixel_web_play: function(path) { BrixelPage.play(UTF8ToString(path)); },

  brixel_web_open__proxy: 'sync',
  brixel_web_open__sig: 'ii',
  brixel_web_open: function(address) { return BrixelPage.open(UTF8ToString(address)) ? 1 : 0; },

  brixel_web_copy__proxy: 'sync',
  brixel_web_copy__sig: 'ii',
  brixel_web_copy: function(text) { return BrixelPage.copy(UTF8ToString(text)) ? 1 : 0; },

  brixel_web_today__proxy: 'sync',
  brixel_web_today__sig: 'i',
  brixel_web_today: function() { return BrixelPage.today(); },

  brixel_web_share__proxy: 'sync',
  brixel_web_share__sig: 'ii',
  brixel_web_share: function(text) { return BrixelPage.share(UTF8ToString(text)) ? 1 : 0; },

  brixel_web_message__proxy: 'sync',
  brixel_web_message__sig: 'vi',
  brixel_web_message: function(text) { BrixelPage.message(BrixelPage.text(HEAPU8, text)); },

  brixel_web_ended__proxy: 'sync',
  brixel_web_ended__sig: 'v',
  brixel_web_ended: function() { BrixelPage.ended(); },
});
