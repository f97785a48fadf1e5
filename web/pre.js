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
  Module['storage'] = { dir: dir, refused: false, busy: false, pending: {} };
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

// Called by the game after it has replaced `path`, a file of the data
// directory; returns false when the browser refuses to keep data. That file
// alone is copied to IndexedDB, in one put: the stored slot is always one
// whole save, and a second tab of the page, whose files in memory are as
// they were when it started, neither deletes nor turns back the slots this
// one wrote (a copy of the whole directory would). The write itself is
// asynchronous; a failure then is remembered, and the next save says so.
Module['pilgrimKeepData'] = function (path) {
  var s = Module['storage'];
  if (!s) return true;  // Node: the files are the machine's own
  if (s.refused) return false;
  try {
    path = FS.lookupPath(path).path;
  } catch (e) {
    return false;
  }
  if (path.indexOf(s.dir + '/') !== 0) return true;  // not kept across visits
  s.pending[path] = true;
  if (s.busy) return true;
  var fail = function (err) {
    s.busy = false;
    s.refused = true;
    console.warn('pilgrim: the save was not kept: ' + err);
    if (Module['onDataKept']) Module['onDataKept'](false);
  };
  var run = function () {
    var paths = Object.keys(s.pending);
    s.pending = {};
    s.busy = true;
    IDBFS.getDB(s.dir, function (err, db) {
      if (err) return fail(err);
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return fail(e);
      }
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      tx.onerror = function (e) {
        e.preventDefault();
        fail(tx.error);
      };
      tx.oncomplete = function () {
        s.busy = false;
        if (Object.keys(s.pending).length) run();
        else if (Module['onDataKept']) Module['onDataKept'](true);
      };
      var stored = {};
      paths.forEach(function (p) {
        // The directories down to the file first, as the read at start
        // needs them to put the file back.
        var parts = p.slice(s.dir.length + 1).split('/');
        for (var i = 0, at = s.dir; i < parts.length; i++) {
          at += '/' + parts[i];
          if (stored[at]) continue;
          stored[at] = true;
          IDBFS.loadLocalEntry(at, function (key) {
            return function (err, entry) {
              if (err) IDBFS.removeRemoteEntry(store, key, function () {});  // gone since
              else IDBFS.storeRemoteEntry(store, key, entry, function () {});
            };
          }(at));
        }
      });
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
