// Runs before the game's main(). In the browser the data directory is kept
// in IndexedDB (IDBFS): it is read back before main() and written after
// every file the game replaces (pilgrimKeepData). Under Node (the tests) the
// machine's own files are reached through NODEFS, from the working
// directory the test was started in, so paths on the command line mean what
// they mean to the native binary.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (ENVIRONMENT_IS_NODE) {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
    FS.chdir('/host' + process.cwd());
    return;
  }
  var dir = Module['dataDir'] || '/data';
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  Module['storage'] = { dir: dir, refused: false, busy: false, again: false };
  addRunDependency('pilgrim-data');
  var done = false;
  var finish = function (err) {
    if (done) return;
    done = true;
    if (err) {
      // Private windows and browsers set to keep nothing land here: the game
      // runs, and every save says that it failed.
      Module['storage'].refused = true;
      console.warn('pilgrim: the browser keeps no data here: ' + err);
    }
    removeRunDependency('pilgrim-data');
  };
  try {
    FS.syncfs(true, finish);
  } catch (e) {
    finish(e);
  }
});

// Called by the game after it has replaced a file in the data directory.
// Returns false when the browser refuses to keep data. The write itself is
// asynchronous; a failure then is remembered, and the next save says so.
Module['pilgrimKeepData'] = function () {
  var s = Module['storage'];
  if (!s) return true;  // Node: the files are the machine's own
  if (s.refused) return false;
  if (s.busy) {
    s.again = true;
    return true;
  }
  var run = function () {
    s.busy = true;
    s.again = false;
    FS.syncfs(false, function (err) {
      s.busy = false;
      if (err) {
        s.refused = true;
        console.warn('pilgrim: the save was not kept: ' + err);
      }
      if (s.again && !s.refused) run();
      else if (Module['onDataKept']) Module['onDataKept'](!err);
    });
  };
  try {
    run();
  } catch (e) {
    s.busy = false;
    s.refused = true;
    return false;
  }
  return true;
};
