// The page's side of the browser back end: canvases, DOM events, the timer, the glyph canvas.
mergeInto(LibraryManager.library, {
  $Web: {
    stage: null,      // the element the windows are placed in: the program's screen
    canvases: {},     // window id -> canvas
    cursors: {},      // cursor handle -> {url, css}: the pictures the program made
    shownCursor: 0,
    width: 0, height: 0, scale: 1,  // the stage in device pixels, and the program's scale
    timer: 0,
    listening: false,
    glyphCanvas: null, glyphBits: null, glyphFont: '',
    mainWindow: 0,    // the first top-level window: the game's own
    scales: {},       // window id -> its scale, device pixels per CSS pixel
    mirrors: {},      // window id -> {root, nodes: {id -> element}, focus, stop}
    movingFocus: false,
    said: null, sayTimer: 0,

    // A point of the page on the stage, in device pixels: the stage is
    // scaled by CSS to fit the viewport, the program never knows it.
    toStage: function(ev) {
      var r = Web.stage.getBoundingClientRect();
      var kx = r.width > 0 ? Web.width / r.width : 1, ky = r.height > 0 ? Web.height / r.height : 1;
      return [Math.floor((ev.clientX - r.left) * kx), Math.floor((ev.clientY - r.top) * ky)];
    },
    windowOf: function(target) {
      return target && target.dataset && target.parentNode === Web.stage && target.dataset.window ? +target.dataset.window : 0;
    },
    shiftOf: function(ev) {
      return (ev.shiftKey ? 1 : 0) | (ev.altKey ? 2 : 0) | (ev.ctrlKey ? 4 : 0);
    },

    // The stage keeps the game's shape and is scaled down, never up, to fit
    // the viewport; nothing ever scrolls.
    fit: function() {
      if (!Web.stage || !Web.width) return;
      var w = Web.width / Web.scale, h = Web.height / Web.scale;
      var k = Math.min(1, window.innerWidth / w, window.innerHeight / h);
      var s = Web.stage.style;
      s.width = w + 'px';
      s.height = h + 'px';
      s.transform = 'scale(' + k + ')';
      // Whole pixels: a window between two pixels would be resampled.
      s.left = Math.max(0, Math.floor((window.innerWidth - w * k) / 2)) + 'px';
      s.top = Math.max(0, Math.floor((window.innerHeight - h * k) / 2)) + 'px';
    },

    // Each change of the buttons is a press or a release, in the program's
    // order (left, right, middle); a second button pressed while one is held
    // comes as a move, as pointer events have it.
    buttons: 0,       // the DOM's buttons (1 left, 2 right, 4 middle) whose press the program took
    sendButtons: function(now, id, p, shift) {
      [[1, 0], [2, 1], [4, 2]].forEach(function(b) {
        var was = Web.buttons & b[0], is = now & b[0];
        if (was === is) return;
        Web.buttons ^= b[0];
        _web_pointer(is ? 1 : 2, id, p[0], p[1], b[1], shift);
      });
    },
    onPointer: function(ev) {
      if (!ev.isPrimary) return;
      if (ev.type === 'pointerdown') {
        // A press off the game's windows is the page's, unless the game holds
        // the pointer; it still closes the game's menu and hint, as a press
        // anywhere outside them does on the desktop.
        if (!Web.buttons && !Web.windowOf(ev.target)) return _web_lost(1);
        ev.preventDefault();
        // The window holds the pointer while a button is down, as on the
        // desktop: its release comes back even from outside the page.
        if (!Web.buttons) try { ev.target.setPointerCapture(ev.pointerId); } catch (e) {}
        if (!Web.buttons) Web.startHold(ev);
      } else {
        Web.followHold(ev);
      }
      var p = Web.toStage(ev);
      var id = Web.windowOf(document.elementFromPoint(ev.clientX, ev.clientY));
      var now = ev.type === 'pointercancel' ? 0 : ev.buttons;
      if (ev.type === 'pointermove') _web_pointer(0, id, p[0], p[1], 0, Web.shiftOf(ev));
      // New presses only on the game's windows, or while it holds the pointer.
      var may = ev.type === 'pointerdown' || (ev.type === 'pointermove' && Web.buttons) ? 7 : 0;
      Web.sendButtons(now & (Web.buttons | may), id, p, Web.shiftOf(ev));
    },
    // A mouse or pen leaving the page (off its edge, onto the browser or
    // another program) is reported as nothing else follows it: the window it
    // was over must learn it has gone, or its hover and hint would stay. A
    // finger lifted is not leaving: what it touched keeps the hover.
    onPointerOut: function(ev) {
      if (ev.isPrimary && !ev.relatedTarget && ev.pointerType !== 'touch') _web_pointer(3, 0, 0, 0, 0, 0);
    },
    // A finger or pen held still for half a second asks for the game's menu
    // there, as a right click would (the program opens it only where a control
    // has one); the browser's own menu never shows over the game.
    hold: null,       // {id, clientX, clientY, timer} of the touch that may become a long press
    holdMs: 500, holdSlop: 8,
    startHold: function(ev) {
      Web.endHold();
      if (ev.pointerType !== 'touch' && ev.pointerType !== 'pen') return;
      var hold = {id: ev.pointerId, clientX: ev.clientX, clientY: ev.clientY};
      hold.timer = setTimeout(function() {
        Web.hold = null;
        var p = Web.toStage(hold);
        _web_context_menu(Web.windowOf(document.elementFromPoint(hold.clientX, hold.clientY)), p[0], p[1]);
      }, Web.holdMs);
      Web.hold = hold;
    },
    endHold: function() {
      if (Web.hold) clearTimeout(Web.hold.timer);
      Web.hold = null;
    },
    followHold: function(ev) {
      var h = Web.hold;
      if (!h || ev.pointerId !== h.id) return;
      if (ev.type !== 'pointermove' || Math.abs(ev.clientX - h.clientX) > Web.holdSlop || Math.abs(ev.clientY - h.clientY) > Web.holdSlop)
        Web.endHold();
    },
    // The page losing the keyboard (another tab, window or program) ends what
    // the game holds, as the desktop programs do on losing the foreground:
    // 4 the press under way, 2 the keys held, 1 the menu and hint.
    onBlur: function() {
      var pressed = Web.buttons;
      Web.buttons = 0;
      Web.endHold();
      _web_lost(pressed ? 7 : 3);
    },
    onContextMenu: function(ev) {
      if (Web.windowOf(ev.target) || Web.buttons) ev.preventDefault();
    },
    // The keys the game takes keep their browser meaning (scrolling, moving
    // the focus) from happening; Alt and the system key stay the browser's.
    gameKeys: [8, 9, 13, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 93, 121],
    onKey: function(ev) {
      if (ev.altKey || ev.metaKey) return;
      var down = ev.type === 'keydown';
      var key = ev.keyCode;
      if (!key) return;
      if (!ev.ctrlKey && Web.gameKeys.indexOf(key) >= 0) ev.preventDefault();
      _web_key(down ? 1 : 0, key, ev.repeat ? 1 : 0, Web.shiftOf(ev));
      if (down && !ev.ctrlKey && ev.key && ev.key.length === 1) {
        var c = ev.key.charCodeAt(0);
        if (c >= 32 && c <= 255) _web_char(c);
      }
    },
    // The browser's zoom changes the density too, and comes as a resize.
    onResize: function() { Web.fit(); Web.onScale(); },
    // A page moved to a screen of another density (or zoomed) draws its
    // windows anew at the new whole scale, once the art for it is in.
    scaleQuery: null,
    watchScale: function(on) {
      if (Web.scaleQuery) Web.scaleQuery.removeEventListener('change', Web.onScale);
      Web.scaleQuery = null;
      if (!on) return;
      Web.scaleQuery = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
      Web.scaleQuery.addEventListener('change', Web.onScale);
    },
    onScale: function() {
      Web.watchScale(true);
      var k = Module['screenScale'] ? Module['screenScale']() : 1;
      if (k === Module['deviceScale']) return;
      Module['loadArt'](k).then(function() {
        if (!Web.listening || k !== Module['screenScale']()) return;
        Module['deviceScale'] = k;
        _web_scale(k);
      });
    },
    handlers: function() {
      return [[document, 'pointerdown', Web.onPointer], [document, 'pointermove', Web.onPointer],
              [document, 'pointerup', Web.onPointer], [document, 'pointercancel', Web.onPointer],
              [document, 'pointerout', Web.onPointerOut],
              [document, 'contextmenu', Web.onContextMenu], [document, 'keydown', Web.onKey],
              [document, 'keyup', Web.onKey], [window, 'resize', Web.onResize],
              [window, 'blur', Web.onBlur],
              [Web.stage, 'click', Web.onMirrorClick], [Web.stage, 'focusin', Web.onMirrorFocus]];
    },
    // ---- the windows' mirror, for screen readers ----
    // Each window has beside its canvas a tree of plain elements that says
    // what the window shows: the reader reads them, the player acts on them.
    // Each element lies over what it stands for, so that a reader's highlight
    // or a magnifier follows the game, and shows nothing: no box, no text
    // (the text is clipped to a pixel; a reader reads a cell's text, not its
    // label), no focus ring. Presses go through it to the canvas.
    // Roles, in the program's order: window, board, card, button, link, text, menu, entry.
    mirrorOf: function(id) {
      var m = Web.mirrors[id];
      if (m) return m;
      var root = document.createElement('div');
      root.className = 'mirror';
      root.dataset.mirror = id;
      root.hidden = true;
      Web.ensureStage().appendChild(root);
      return Web.mirrors[id] = {root: root, nodes: {}, focus: 0, stop: 0};
    },
    // The element a node of the mirror is, by its role; what the mirror keeps
    // of it is in its own field, apart from the element's properties.
    makeNode: function(window, id, role) {
      var tag = role === 3 ? 'button' : role === 4 ? 'a' : 'div';
      var el = document.createElement(tag);
      if (role === 3) el.type = 'button';
      var aria = {1: 'grid', 2: 'gridcell', 6: 'menu', 7: 'menuitem'}[role];
      if (aria) el.setAttribute('role', aria);
      if (role === 2 || role === 7) el.tabIndex = -1;
      // A grid is named by its label; the others by their text.
      var text = document.createElement('span');
      text.className = 'unseen';
      if (role !== 1) el.appendChild(text);
      el.mirrored = {window: window, node: id, role: role, text: text, rows: role === 1 ? {} : null, at: [0, 0]};
      return el;
    },
    // A card's row of the grid, made when the first card of it comes.
    rowOf: function(grid, row) {
      var rows = grid.mirrored.rows;
      if (rows[row]) return rows[row];
      var r = rows[row] = document.createElement('div');
      r.setAttribute('role', 'row');
      r.mirrored = {grid: grid};
      var after = null;
      for (var k in rows) if (+k > row && (!after || +k < after.row)) after = {row: +k, el: rows[k]};
      grid.insertBefore(r, after ? after.el : null);
      return r;
    },
    // Only an address the browser would open as a page is a link's target.
    linkTarget: function(name) {
      try {
        var u = new URL(name);
        return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : '';
      } catch (e) {
        return '';
      }
    },
    setNode: function(window, id, parent, role, name, states, box) {
      var m = Web.mirrorOf(window), k = Web.scales[window] || 1;
      if (parent === 0) {
        // The window itself: a dialog beside the game's, a menu, or the game's own.
        var r = m.root;
        r.setAttribute('role', role === 6 ? 'menu' : window === Web.mainWindow ? 'region' : 'dialog');
        r.setAttribute('aria-label', name);
        m.nodes[id] = r;
        return;
      }
      var el = m.nodes[id];
      if (el && el.mirrored.role !== role) {
        el.remove();
        el = null;
      }
      if (!el) el = m.nodes[id] = Web.makeNode(window, id, role);
      var own = el.mirrored;
      var up = m.nodes[parent] || m.root;
      if (role === 2 && box[4] > 0 && up.mirrored && up.mirrored.rows) up = Web.rowOf(up, box[4]);
      if (el.parentNode !== up) up.appendChild(el);
      own.at = [box[0], box[1]];
      var base = up.mirrored && up.mirrored.grid || up;
      var s = el.style, at = base.mirrored ? base.mirrored.at : [0, 0];
      s.left = (box[0] - at[0]) / k + 'px';
      s.top = (box[1] - at[1]) / k + 'px';
      s.width = box[2] / k + 'px';
      s.height = box[3] / k + 'px';
      if (own.text.textContent !== name) own.text.textContent = name;
      if (role === 1) el.setAttribute('aria-label', name);
      if (role === 4) {
        var target = Web.linkTarget(name);
        if (target) {
          el.href = target;
          el.removeAttribute('role');
          el.removeAttribute('tabindex');
        } else {
          el.removeAttribute('href');
          el.setAttribute('role', 'link');
          el.tabIndex = 0;
        }
      }
      // A disabled control, or a card out of play (its name says "vide").
      var off = !!(states & (8 | 16));
      if (role === 3) el.disabled = !!(states & 8);
      else if (off) el.setAttribute('aria-disabled', 'true');
      else el.removeAttribute('aria-disabled');
      if (role === 2) {
        // Face up: the card is picked.
        if (states & 4) el.setAttribute('aria-selected', 'true'); else el.removeAttribute('aria-selected');
        // One tab stop in the grid: the first card until the cursor is somewhere.
        if (!m.stop) Web.setStop(m, id);
      }
    },
    // The grid's one tab stop follows the program's cursor.
    setStop: function(m, id) {
      var el = m.nodes[id];
      if (!el || !el.mirrored || el.mirrored.role !== 2 || m.stop === id) return;
      var old = m.nodes[m.stop];
      if (old) old.tabIndex = -1;
      el.tabIndex = 0;
      m.stop = id;
    },
    // The page's focus is the game's while nothing else of the page has it:
    // the game never takes it from another part of the page, nor from the
    // page that holds the game in a frame. A page on its own follows the
    // program even in the background, so that coming back finds the focus
    // where the program has it.
    focusIsGame: function() {
      var a = document.activeElement;
      return (window === window.top || document.hasFocus()) && (!a || a === document.body || Web.stage.contains(a));
    },
    followFocus: function(window) {
      var m = Web.mirrors[window];
      var el = m && m.nodes[m.focus];
      if (!el || el === m.root || m.root.hidden || document.activeElement === el || !Web.focusIsGame()) return;
      Web.movingFocus = true;
      try { el.focus({preventScroll: true}); } finally { Web.movingFocus = false; }
    },
    mirrorNode: function(t) {
      for (; t && t !== Web.stage; t = t.parentElement)
        if (t.mirrored && t.mirrored.node) return t;
      return null;
    },
    // A click on an element (a reader's activation: the pointer's own
    // presses never reach the mirror) is the program's: the link opens
    // through it, once.
    onMirrorClick: function(ev) {
      var el = Web.mirrorNode(ev.target);
      if (!el) return;
      ev.preventDefault();
      _web_access_input(0, el.mirrored.window, el.mirrored.node);
    },
    // A reader brought the focus to an element: the program's focus follows.
    // The keys pressed there are the game's as anywhere in the page (the
    // arrows move its cursor; Enter and Space turn a card, press a button,
    // open the link), and go to the element the program has focused, which
    // is this one.
    onMirrorFocus: function(ev) {
      if (Web.movingFocus) return;
      var el = Web.mirrorNode(ev.target), own = el && el.mirrored, m = own && Web.mirrors[own.window];
      if (!m || m.focus === own.node) return;
      _web_access_input(1, own.window, own.node);
    },
    ensureStage: function() {
      if (!Web.stage) Web.stage = document.getElementById('stage');
      return Web.stage;
    },
  },

  // The scale the page chose for its art (page.js), which the windows are drawn at.
  web_device_scale: function() { return Module['deviceScale'] || 1; },

  // The player asked the browser (or the system under it) for less motion.
  web_reduced_motion: function() {
    return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  },

  web_listen__deps: ['$Web'],
  web_listen: function(on) {
    Web.ensureStage();
    if (!!on === Web.listening) return;
    Web.listening = !!on;
    Web.buttons = 0;
    Web.endHold();
    Web.handlers().forEach(function(h) {
      if (on) h[0].addEventListener(h[1], h[2]); else h[0].removeEventListener(h[1], h[2]);
    });
    Web.watchScale(on);
    document.body.classList.toggle('ended', !on);
  },

  web_stage__deps: ['$Web'],
  web_stage: function(width, height, scale) {
    Web.ensureStage();
    Web.width = width;
    Web.height = height;
    Web.scale = scale;
    Web.fit();
  },

  web_window_create__deps: ['$Web'],
  web_window_create: function(id, kind, width, height, scale) {
    var c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    c.style.width = width / scale + 'px';
    c.style.height = height / scale + 'px';
    c.dataset.window = id;
    c.className = ['window', 'popup', 'hint'][kind] || 'window';
    c.hidden = true;
    // The reader reads the window's mirror, not its pixels.
    c.setAttribute('aria-hidden', 'true');
    Web.canvases[id] = c;
    Web.scales[id] = scale;
    if (kind === 0 && !Web.mainWindow) Web.mainWindow = id;
    Web.ensureStage().appendChild(c);
    if (kind !== 2) {
      var r = Web.mirrorOf(id).root.style;
      r.width = c.style.width;
      r.height = c.style.height;
    }
  },

  web_window_resize__deps: ['$Web'],
  web_window_resize: function(id, width, height, scale) {
    var c = Web.canvases[id];
    if (!c) return;
    c.width = width;
    c.height = height;
    c.style.width = width / scale + 'px';
    c.style.height = height / scale + 'px';
    Web.scales[id] = scale;
    var m = Web.mirrors[id];
    if (m) {
      m.root.style.width = c.style.width;
      m.root.style.height = c.style.height;
    }
  },

  web_window_place__deps: ['$Web'],
  web_window_place: function(id, x, y) {
    var c = Web.canvases[id];
    if (!c) return;
    c.style.left = x / Web.scale + 'px';
    c.style.top = y / Web.scale + 'px';
    var m = Web.mirrors[id];
    if (m) {
      m.root.style.left = c.style.left;
      m.root.style.top = c.style.top;
    }
  },

  web_window_show__deps: ['$Web'],
  web_window_show: function(id, visible) {
    var c = Web.canvases[id];
    if (!c) return;
    c.hidden = !visible;
    // The newest window shown is on top, as on a desktop.
    if (visible) Web.stage.appendChild(c);
    var m = Web.mirrors[id];
    if (m) {
      m.root.hidden = !visible;
      if (visible) Web.stage.appendChild(m.root);
    }
  },

  web_window_destroy__deps: ['$Web'],
  web_window_destroy: function(id) {
    var c = Web.canvases[id];
    if (c) c.remove();
    delete Web.canvases[id];
    var m = Web.mirrors[id];
    if (m) m.root.remove();
    delete Web.mirrors[id];
    delete Web.scales[id];
    if (Web.mainWindow === id) Web.mainWindow = 0;
  },

  // A node of a window's mirror, new or changed: role, name, states (1
  // focusable, 2 focused, 4 pressed, 8 disabled, 16 gone), bounds in the
  // window's device pixels, and a card's row and column.
  web_access_node__deps: ['$Web'],
  web_access_node: function(window, id, parent, role, name, states, left, top, width, height, row, column) {
    Web.setNode(window, id, parent, role, UTF8ToString(name), states, [left, top, width, height, row, column]);
  },

  web_access_remove__deps: ['$Web'],
  web_access_remove: function(window, id) {
    var m = Web.mirrors[window], el = m && m.nodes[id];
    if (!el) return;
    delete m.nodes[id];
    if (m.stop === id) m.stop = 0;
    if (el !== m.root) el.remove();
  },

  // The program's focus in a window; the page's follows it when it moves in
  // the window that takes the keys (keyboard) and the page's focus is the
  // game's. Only a move: a reader's cursor resting elsewhere in the game
  // stays where it is while the window changes around it.
  web_access_focus__deps: ['$Web'],
  web_access_focus: function(window, node, keyboard) {
    var m = Web.mirrors[window];
    if (!m || m.focus === node) return;
    m.focus = node;
    Web.setStop(m, node);
    if (keyboard) Web.followFocus(window);
  },

  // Another window takes the keys: the page's focus goes to its focused element.
  web_access_keyboard__deps: ['$Web'],
  web_access_keyboard: function(window) { Web.followFocus(window); },

  // Said once by the reader, politely: the same sentence again is taken away
  // first and put back a moment later, or the reader would hear no change.
  web_announce__deps: ['$Web'],
  web_announce: function(text) {
    var said = Web.said || (Web.said = document.getElementById('said'));
    if (!said) return;
    text = UTF8ToString(text);
    if (Web.sayTimer) clearTimeout(Web.sayTimer);
    Web.sayTimer = 0;
    if (said.textContent !== text) {
      said.textContent = text;
      return;
    }
    said.textContent = '';
    Web.sayTimer = setTimeout(function() {
      Web.sayTimer = 0;
      said.textContent = text;
    }, 100);
  },

  web_set_title: function(text) { document.title = UTF8ToString(text); },

  web_present__deps: ['$Web'],
  web_present: function(id, rgba, x, y, width, height) {
    var c = Web.canvases[id];
    if (!c) return;
    // The mirror is made once the first frame shows (or soon after, in a
    // tab that draws no frames): made with it, it would hold it back.
    if (!Web.mirrorAsked) {
      Web.mirrorAsked = true;
      var ready = function() { if (Web.listening) _web_mirror_ready(); };
      requestAnimationFrame(function() { setTimeout(ready, 0); });
      setTimeout(ready, 500);
    }
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    c.getContext('2d').putImageData(new ImageData(bytes, width, height), x, y);
  },

  // A cursor is a keyword (kinds below 16) or a picture the program made.
  web_set_cursor__deps: ['$Web'],
  web_set_cursor: function(kind) {
    var names = ['default', 'default', 'pointer', 'text', 'crosshair', 'wait', 'none'];
    var picture = Web.cursors[kind];
    var s = Web.ensureStage().style;
    Web.shownCursor = kind;
    s.cursor = picture ? 'pointer' : names[kind] || 'default';
    // A browser that takes none of these keeps the browser's hand.
    if (picture) picture.css.forEach(function(css) { s.cursor = css; });
  },

  // A picture (per pixel 0 clear, 1 black, 2 white) drawn for the page's
  // scale: an image of the page's own making (a blob: address, which only its
  // scripts can mint), marked as that many device pixels per CSS pixel so
  // that it shows at its drawn size. Only its ink is kept: the browser drops
  // a cursor over 32 CSS pixels wherever it would leave the viewport. The hot
  // spot is given in whole CSS pixels: the image starts where that is exact
  // to the device pixel, with clear columns or rows before the ink if need be.
  web_cursor_create__deps: ['$Web', 'web_set_cursor'],
  web_cursor_create: function(handle, pixels, width, height, hotX, hotY, scale) {
    // Made once the program is idle: the game makes its cursors as it starts,
    // and the first frame need not wait for a picture no one points at yet.
    var ink = HEAPU8.slice(pixels, pixels + width * height);
    var cursor = Web.cursors[handle] = {url: '', css: []};
    setTimeout(function() {
      if (Web.cursors[handle] !== cursor) return;
      var x0 = hotX, y0 = hotY, x1 = hotX + 1, y1 = hotY + 1;
      for (var y = 0; y < height; ++y)
        for (var x = 0; x < width; ++x)
          if (ink[y * width + x]) {
            x0 = Math.min(x0, x); y0 = Math.min(y0, y);
            x1 = Math.max(x1, x + 1); y1 = Math.max(y1, y + 1);
          }
      x0 -= (scale - (hotX - x0) % scale) % scale;
      y0 -= (scale - (hotY - y0) % scale) % scale;
      var c = document.createElement('canvas');
      c.width = x1 - x0;
      c.height = y1 - y0;
      var image = new ImageData(c.width, c.height);
      for (var y = Math.max(0, y0); y < Math.min(y1, height); ++y)
        for (var x = Math.max(0, x0); x < Math.min(x1, width); ++x) {
          var v = ink[y * width + x], i = ((y - y0) * c.width + x - x0) * 4;
          if (!v) continue;
          image.data[i] = image.data[i + 1] = image.data[i + 2] = v === 2 ? 255 : 0;
          image.data[i + 3] = 255;
        }
      c.getContext('2d').putImageData(image, 0, 0);
      c.toBlob(function(blob) {
        if (Web.cursors[handle] !== cursor || !blob) return;
        cursor.url = URL.createObjectURL(blob);
        var hot = ' ' + (hotX - x0) / scale + ' ' + (hotY - y0) / scale + ', pointer';
        var url = 'url("' + cursor.url + '")';
        cursor.css = scale === 1 ? [url + hot]
                                 : ['-webkit-image-set(' + url + ' ' + scale + 'x)' + hot, 'image-set(' + url + ' ' + scale + 'x)' + hot];
        if (Web.shownCursor === handle) _web_set_cursor(handle);
      }, 'image/png');
    }, 0);
  },

  web_cursor_destroy__deps: ['$Web', 'web_set_cursor'],
  web_cursor_destroy: function(handle) {
    var cursor = Web.cursors[handle];
    if (!cursor) return;
    if (cursor.url) URL.revokeObjectURL(cursor.url);
    delete Web.cursors[handle];
    if (Web.shownCursor === handle) _web_set_cursor(1);
  },

  web_message__deps: ['$Web'],
  web_message: function(title, text) {
    var box = document.getElementById('message');
    if (!box) return;
    box.querySelector('.title').textContent = UTF8ToString(title);
    box.querySelector('.text').textContent = UTF8ToString(text);
    box.hidden = false;
  },

  // Only inside a user's gesture: the program is turned in the DOM handler.
  web_clipboard__deps: ['web_message'],
  web_clipboard: function(text, refused) {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    var message = UTF8ToString(refused), title = document.title;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function() {
      var box = document.getElementById('message');
      if (!box) return;
      box.querySelector('.title').textContent = title;
      box.querySelector('.text').textContent = message;
      box.hidden = false;
    });
    return 1;
  },

  // A new tab, in a user's gesture; null when the browser refused it. Opened
  // with the opener (noopener would hide whether it opened at all), then cut
  // from it, so that the page opened cannot navigate the game's.
  web_open: function(url) {
    var w = window.open(UTF8ToString(url), '_blank');
    if (!w) return 0;
    try { w.opener = null; } catch (e) {}
    return 1;
  },

  web_set_timeout__deps: ['$Web'],
  web_set_timeout: function(ms) {
    if (Web.timer) clearTimeout(Web.timer);
    Web.timer = 0;
    if (ms >= 0) Web.timer = setTimeout(function() { Web.timer = 0; _web_timer(); }, Math.ceil(ms));
  },

  web_ended__deps: ['$Web'],
  web_ended: function() {
    if (Web.said) Web.said.textContent = '';
    var ended = document.getElementById('ended');
    if (!ended) return;
    ended.hidden = false;
    // The player who was in the game (a reader's focus on its window, gone
    // with it) finds the page's way to play again.
    if (Web.focusIsGame()) ended.querySelector('button').focus({preventScroll: true});
  },

  // One glyph drawn white on transparent into a box about the pen; the
  // program reads its coverage from the alpha and trims it (library.js runs
  // its first calls in the interpreter: a loop over pixels here would cost
  // more than the drawing). Info gets the box's left and top from the pen,
  // its width and height, and the upright advance; returns the box's bytes.
  web_glyph__deps: ['$Web'],
  web_glyph: function(cp, em, bold, italic, escapement, info) {
    var c = Web.glyphCanvas;
    if (!c) c = Web.glyphCanvas = Module['glyphCanvas'] || document.createElement('canvas');
    var ctx = c.getContext('2d', {willReadFrequently: true});
    var font = (italic ? 'italic ' : '') + (bold ? 'bold ' : '') + em + 'px "Mirandelle Sans"';
    var ch = String.fromCodePoint(cp);
    if (Web.glyphFont !== font) {
      ctx.font = font;
      Web.glyphFont = font;
    }
    var m = ctx.measureText(ch);
    // Only the glyph's box is drawn and read back, with a pixel to spare on
    // each side (anti-aliasing); a turned glyph fits a square about the pen.
    var x0, y0, w, h;
    if (escapement) {
      var r = Math.ceil(em * 1.5) + 2;
      x0 = y0 = -r;
      w = h = 2 * r;
    } else {
      x0 = Math.floor(-m.actualBoundingBoxLeft) - 1;
      y0 = Math.floor(-m.actualBoundingBoxAscent) - 1;
      w = Math.max(1, Math.ceil(m.actualBoundingBoxRight) + 1 - x0);
      h = Math.max(1, Math.ceil(m.actualBoundingBoxDescent) + 1 - y0);
    }
    w = Math.min(w, 4096);
    h = Math.min(h, 4096);
    if (c.width < w || c.height < h) {
      c.width = Math.max(c.width, w);
      c.height = Math.max(c.height, h);
      ctx.font = font;  // a canvas resized forgets its state
    }
    ctx.setTransform(1, 0, 0, 1, -x0, -y0);
    ctx.clearRect(x0, y0, w, h);
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    if (escapement) ctx.rotate(-escapement * Math.PI / 1800);
    ctx.fillText(ch, 0, 0);
    Web.glyphBits = ctx.getImageData(0, 0, w, h).data;
    HEAP32[info >> 2] = x0;
    HEAP32[(info >> 2) + 1] = y0;
    HEAP32[(info >> 2) + 2] = w;
    HEAP32[(info >> 2) + 3] = h;
    HEAP32[(info >> 2) + 4] = Math.round(m.width);
    return Web.glyphBits.length;
  },

  // The last glyph's box, RGBA, into the program's memory.
  web_glyph_copy__deps: ['$Web'],
  web_glyph_copy: function(dst) {
    HEAPU8.set(Web.glyphBits, dst);
    Web.glyphBits = null;
  },
});
