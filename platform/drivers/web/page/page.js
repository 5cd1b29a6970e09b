// Starts the game: its face and its program (the next script) load side by side, the program runs once both are in.
'use strict';
(function() {
  // The program's code is compiled as it arrives (the page preloads it),
  // while the scripts are still being read; the program's script then only
  // instantiates it. A server that does not call it application/wasm gets
  // it compiled from its bytes.
  function fetchCode() {
    return fetch('mirandelle.wasm', {credentials: 'same-origin'}).then(function(r) {
      if (!r.ok) throw new Error('mirandelle.wasm: ' + r.status);
      return r;
    });
  }
  var code = WebAssembly.compileStreaming(fetchCode()).catch(function() {
    return fetchCode().then(function(r) { return r.arrayBuffer(); }).then(function(bytes) { return WebAssembly.compile(bytes); });
  });

  var faces = [
    ['fonts/MirandelleSans-Regular.woff2', {}],
    ['fonts/MirandelleSans-Bold.woff2', {weight: 'bold'}],
    ['fonts/MirandelleSans-BoldItalic.woff2', {weight: 'bold', style: 'italic'}],
  ].map(function(f) {
    var face = new FontFace('Mirandelle Sans', 'url(' + f[0] + ')', f[1]);
    document.fonts.add(face);
    return face.load();
  });
  var fontsLoaded = Promise.all(faces);
  // The program draws its glyphs in this canvas. Its first glyph would pay
  // for the canvas and the face's first use: they are paid here, while the
  // program is still compiling.
  var glyphCanvas = document.createElement('canvas');
  fontsLoaded.then(function() {
    var ctx = glyphCanvas.getContext('2d', {willReadFrequently: true});
    ctx.font = '16px "Mirandelle Sans"';
    ctx.measureText('x');
    ctx.fillText('x', 0, 16);
    ctx.getImageData(0, 0, 1, 1);
  }, function() {});

  // The windows are drawn at the screen's whole number of pixels per CSS
  // pixel (CSS scales the rest), with the art drawn for it when there is
  // some: fetched only by such screens, into the room the program keeps.
  function screenScale() { return Math.max(1, Math.min(3, Math.round(window.devicePixelRatio || 1))); }
  function fetchArt(scale) {
    return Promise.all(scale === 1 ? [] : ['cards', 'logo'].map(function(name) {
      var file = name + '@' + scale + 'x.bmp';
      return fetch('art/' + file).then(function(r) {
        if (!r.ok) throw new Error(file + ': ' + r.status);
        keepForLater('art/' + file);
        return r.arrayBuffer();
      }).then(function(bytes) { return [file, new Uint8Array(bytes)]; }, function(e) { console.warn(e); return null; });
    }));
  }

  // The page's files are kept by its service worker (sw.js), for play with
  // no network; a page from a file or plain http has none, and plays as
  // before. Registered once the page has loaded, so as not to compete with
  // its start.
  var worker = navigator.serviceWorker;
  if (worker) {
    window.addEventListener('load', function() {
      worker.register('sw.js').catch(function() {});
    });
  }
  // Art this page fetched before the worker served it: the worker keeps it too.
  function keepForLater(name) {
    if (!worker || worker.controller) return;
    worker.ready.then(function(registration) {
      if (registration.active) registration.active.postMessage({store: [name]});
    });
  }

  // Each drawing into its slot, when it has the size the program expects
  // (a slot left empty reads as no drawing: the 1x art is enlarged instead).
  function fillArt(drawings) {
    var slot = Module._web_art_slots();
    for (;; slot += 12) {
      var name = HEAPU32[slot >> 2], data = HEAPU32[(slot >> 2) + 1], size = HEAPU32[(slot >> 2) + 2];
      if (!name) break;
      drawings.forEach(function(d) {
        if (d && d[0] === UTF8ToString(name) && d[1].length === size) HEAPU8.set(d[1], data);
      });
    }
  }
  var scale = screenScale();
  var art = fetchArt(scale);

  document.querySelector('#message button').addEventListener('click', function() {
    document.getElementById('message').hidden = true;
  });
  document.querySelector('#ended button').addEventListener('click', function() {
    document.getElementById('ended').hidden = true;
    // The focus goes back to the game, which gives it to its window.
    this.blur();
    Module._web_restart();
  });

  function startFailed(e) {
    var box = document.getElementById('message');
    box.querySelector('.title').textContent = document.title;
    box.querySelector('.text').textContent = String(e && e.message || e);
    box.hidden = false;
  }

  window.Module = {
    instantiateWasm: function(imports, receive) {
      code.then(function(module) {
        return WebAssembly.instantiate(module, imports).then(function(instance) { receive(instance, module); });
      }).catch(function(e) {
        console.warn(e);
        startFailed(e);
      });
      return {};
    },
    glyphCanvas: glyphCanvas,
    deviceScale: scale,
    screenScale: screenScale,
    // The art for another scale, in place before the windows are drawn at it.
    loadArt: function(k) { return fetchArt(k).then(fillArt); },
    // Glyphs are drawn from the face and the windows from the art: the program waits for both.
    preRun: [function() {
      addRunDependency('fonts');
      var done = function() { removeRunDependency('fonts'); };
      Promise.all([fontsLoaded.catch(function() {}), art.then(fillArt)]).then(done, function(e) {
        console.warn(e);
        done();
      });
    }],
    print: function(t) { console.log(t); },
    printErr: function(t) { console.warn(t); },
  };
})();
