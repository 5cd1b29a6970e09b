// Runs the test program named in the address (?program=NAME.js&arg=...) once the page's face and art are in; what it
// prints and its exit status are kept in window.UNIT for the runner (tests/web/run_unit.py) to read.
'use strict';
(function() {
  var query = new URLSearchParams(location.search);
  var unit = window.UNIT = {lines: [], status: null};
  var faces = [
    ['fonts/MirandelleSans-Regular.woff2', {}],
    ['fonts/MirandelleSans-Bold.woff2', {weight: 'bold'}],
    ['fonts/MirandelleSans-BoldItalic.woff2', {weight: 'bold', style: 'italic'}],
  ].map(function(f) {
    var face = new FontFace('Mirandelle Sans', 'url(' + f[0] + ')', f[1]);
    document.fonts.add(face);
    return face.load();
  });
  // The larger art into the program's slots, as the game's page fills them
  // for its screen: here every scale's, which the tests of scales read.
  var art = Promise.all(['cards@2x', 'cards@3x', 'logo@2x', 'logo@3x'].map(function(name) {
    return fetch('art/' + name + '.bmp').then(function(r) {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      return r.arrayBuffer();
    }).then(function(bytes) { return [name + '.bmp', new Uint8Array(bytes)]; });
  }));
  function fillArt(drawings) {
    for (var slot = Module._web_art_slots(); HEAPU32[slot >> 2]; slot += 12) {
      var name = UTF8ToString(HEAPU32[slot >> 2]), data = HEAPU32[(slot >> 2) + 1], size = HEAPU32[(slot >> 2) + 2];
      var d = drawings.find(function(d) { return d[0] === name; });
      if (!d || d[1].length !== size) throw new Error(name + ': no drawing of ' + size + ' bytes');
      HEAPU8.set(d[1], data);
    }
  }
  function end(status) { if (unit.status === null) unit.status = status; }
  window.addEventListener('error', function(e) { unit.lines.push('page: ' + e.message); end(-1); });
  window.Module = {
    arguments: query.getAll('arg'),
    // The glyphs are drawn from the face and the pictures from the art: the
    // tests wait for both, as the game does.
    preRun: [function() {
      addRunDependency('page');
      Promise.all([Promise.all(faces), art.then(fillArt)]).then(function() { removeRunDependency('page'); }, function(e) {
        unit.lines.push('page: ' + e);
        end(-1);
      });
    }],
    print: function(t) { unit.lines.push(t); },
    printErr: function(t) { unit.lines.push(t); },
    onExit: function(status) { end(status); },
    onAbort: function(what) { unit.lines.push('aborted: ' + what); end(-1); },
  };
  var program = query.get('program') || '';
  if (!/^[A-Za-z0-9_]+\.js$/.test(program)) {
    unit.lines.push('page: no program to run');
    end(-1);
    return;
  }
  var script = document.createElement('script');
  script.src = program;
  script.onerror = function() {
    unit.lines.push('page: ' + program + ' did not load');
    end(-1);
  };
  document.head.appendChild(script);
})();
