// Starts the game: its face and its program (the next script) load side by side, the program runs once both are in.
'use strict';
(function() {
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

  document.querySelector('#message button').addEventListener('click', function() {
    document.getElementById('message').hidden = true;
  });
  document.querySelector('#ended button').addEventListener('click', function() {
    document.getElementById('ended').hidden = true;
    Module._web_restart();
  });

  window.Module = {
    // Glyphs are drawn from the face: the program waits for it.
    preRun: [function() {
      addRunDependency('fonts');
      fontsLoaded.then(function() { removeRunDependency('fonts'); }, function() { removeRunDependency('fonts'); });
    }],
    print: function(t) { console.log(t); },
    printErr: function(t) { console.warn(t); },
  };
})();
