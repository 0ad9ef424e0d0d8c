// The page around the game: reads the address's options into the game's command line, shows
// the loading bar, starts the audio on the first touch, and registers the offline worker.
(function () {
  'use strict';
  var opened = performance.now();
  var statusText = document.getElementById('status');
  var fill = document.getElementById('fill');
  var loading = document.getElementById('loading');
  var canvas = document.getElementById('canvas');

  // ?level=N  start level N;  ?replay=NAME  play a shipped replay and print its trace;
  // ?trace  print the event trace while playing;  ?stats  print frame times.
  function gameArguments(query) {
    var args = [];
    var level = query.get('level');
    if (level !== null && /^[0-9]{1,3}$/.test(level)) args.push('--level', level);
    var replay = query.get('replay');
    if (replay !== null) {
      // A replay is named, never given as a path: only the shipped ones can be played.
      // Played headless, all at once: the trace is what the page shows of it.
      if (/^[A-Za-z0-9_-]{1,64}$/.test(replay)) args.push('--headless', '--replay', '/replays/' + replay + '.json');
      else console.error('page: not a replay name: ' + replay);
    }
    if (query.has('trace')) args.push('--trace');
    if (query.has('stats')) args.push('--stats');
    return args;
  }

  function showProgress(done, total) {
    fill.style.width = (total > 0 ? Math.min(1, done / total) * 100 : 0) + '%';
  }

  window.Module = {
    canvas: canvas,
    arguments: gameArguments(new URLSearchParams(location.search)),
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      // emscripten reports "Downloading data... (done/total)" while the data comes in.
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) {
        showProgress(parseFloat(m[1]), parseInt(m[2], 10));
        statusText.textContent = 'Loading';
      } else if (text) {
        statusText.textContent = text.replace(/\.\.\.$/, '');
      }
    },
    monitorRunDependencies: function (left) {
      if (left === 0) showProgress(1, 1);
    },
    firstFrameShown: function () {
      loading.style.display = 'none';
      console.log('page: first frame after ' + (performance.now() - opened).toFixed(0) + ' ms');
    },
    onAbort: function (what) {
      loading.className = 'failed';
      loading.style.display = '';
      statusText.textContent = 'The game stopped: ' + what;
    }
  };

  // Browsers let sound start only from a user's gesture: the first touch, click or key
  // resumes the game's audio.
  function resumeAudio() {
    var sdl = window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  ['touchend', 'pointerup', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  });

  // No page gestures over the game: no scrolling, pinch zoom, double-tap zoom or long-press menu.
  ['touchmove', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (err) {
        console.warn('page: no offline play: ' + err);
      });
    });
  }
})();
