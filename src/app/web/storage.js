// The game's data folder, /data, lives in the page's IndexedDB store: read in before the game
// starts, written back after every save the game makes.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('data-folder');
  FS.syncfs(true, function (err) {
    if (err) console.error('storage: the saved game could not be read: ' + err);
    removeRunDependency('data-folder');
  });
});

// One write-back at a time: a save asked for while one runs is done after it, so the store
// always follows the order of the game's writes (each write-back takes the whole folder as it
// stands between two frames, in one IndexedDB transaction).
(function () {
  var busy = false;
  var again = false;
  Module.persistDataFolder = function () {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    var start = performance.now();
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        console.error('storage: the game could not be saved: ' + err);
      } else {
        console.log('storage: saved in ' + (performance.now() - start).toFixed(1) + ' ms');
      }
      if (again) {
        again = false;
        Module.persistDataFolder();
      }
    });
  };
})();
