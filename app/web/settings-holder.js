// Which tab of the game writes the stored settings, and the writes of them to IndexedDB.
//
// Put ahead of the program (--pre-js), so the question of which tab holds the settings is asked
// while the program downloads, and answered by the time it runs: a second tab never waits.
//
// One tab at a time holds the settings; every other tab plays on what was stored when it
// opened, saves nothing and says so. When the holder closes (or reloads), a waiting tab is
// handed the settings: the game reads them again, puts its own changes on top where the other
// tab left a value alone, and saves from then on (PersistedStore::Tend).
//
// Who holds them is asked of the browser's Web Locks where there are any. Where there are none
// (older browsers; plain http on a LAN, where browsers keep the API to secure pages) the tabs
// elect one through a lease in localStorage: the holder writes its name and a time a few
// seconds ahead there every second; a tab that finds the lease lapsed (its holder closed,
// crashed or was frozen) writes its own, and holds the settings if its name is still there a
// moment later. A holder that finds another's lease in place of its own has lost it and stops
// saving. localStorage has no compare-and-set, so two tabs that take a lapsed lease in the same
// instant can both write; the moment's wait before claiming, and the check before every save,
// leave one of them.
(function () {
  'use strict';
  var NAME = 'orbivale-settings';
  var BEAT_MS = 1000;         // how often a holder renews its lease, and waiting tabs look
  var LEASE_MS = 5000;        // how long a lease lasts unrenewed: a few missed beats
  var CONFIRM_MS = 150;       // how long a tab waits to see that its claim stood
  var RETRY_MS = 1000;        // how soon a write that failed is tried again
  var asked = performance.now();
  var me = Math.random().toString(36).slice(2) + '-' + Date.now().toString(36);

  var holder = {
    way: 'none',              // 'locks', 'lease' or 'none' (neither: this tab just saves)
    held: false,              // this tab holds the settings
    answered: false,          // the first answer is in
    answeredMs: -1,           // how long that answer took
    rereadState: 0,           // 0 idle, 1 reading, 2 read
  };
  Module.orbivaleHolder = holder;

  var onAnswer = [];
  function answer() {
    Module.orbivaleOtherTab = !holder.held;
    if (!holder.answered) {
      holder.answered = true;
      holder.answeredMs = performance.now() - asked;
      onAnswer.splice(0).forEach(function (f) { f(); });
    }
  }
  holder.whenAnswered = function (f) {
    if (holder.answered) f();
    else onAnswer.push(f);
  };

  // --- Web Locks -------------------------------------------------------------------------------
  // Asked at once, so a second tab hears "not now" at once; then queued, so it is handed the
  // settings the moment the holder goes. A reload's page is handed them as the old one unloads.
  function holdForever(lock) {
    holder.held = !!lock;
    answer();
    return lock ? new Promise(function () {}) : null;
  }
  function queueForLock() {
    navigator.locks.request(NAME, holdForever).catch(function (err) {
      console.warn('orbivale: the settings lock could not be asked for', err);
    });
  }
  function useLocks() {
    holder.way = 'locks';
    navigator.locks.request(NAME, { ifAvailable: true }, function (lock) {
      if (!lock) {
        answer();
        queueForLock();
        return null;
      }
      return holdForever(lock);
    }).catch(function (err) {
      console.warn('orbivale: the settings lock could not be asked for', err);
      answer();
    });
  }

  // --- The lease in localStorage ---------------------------------------------------------------
  function readLease() {
    var text = localStorage.getItem(NAME + '-lease');
    var m = /^(\S+) (\d+)$/.exec(text || '');
    return m ? { id: m[1], until: +m[2] } : null;
  }
  function writeLease() {
    localStorage.setItem(NAME + '-lease', me + ' ' + (Date.now() + LEASE_MS));
  }
  function othersLease(lease) {
    return lease !== null && lease.id !== me && lease.until > Date.now();
  }
  var claiming = false;
  function claim() {
    if (claiming || holder.held || othersLease(readLease())) {
      if (!claiming) answer();
      return;
    }
    claiming = true;
    writeLease();
    setTimeout(function () {
      claiming = false;
      var lease = readLease();
      holder.held = lease !== null && lease.id === me;
      answer();
    }, CONFIRM_MS);
  }
  function beat() {
    if (!holder.held) {
      claim();
    } else if (othersLease(readLease())) {
      lost();
    } else {
      writeLease();
    }
  }
  function lost() {
    holder.held = false;
    answer();
    console.warn('orbivale: another tab took the settings over; this tab saves nothing now');
  }
  function useLease() {
    holder.way = 'lease';
    claim();
    setInterval(beat, BEAT_MS);
    // A holder that closes gives the lease back, and a waiting tab hears of it at once.
    window.addEventListener('storage', function (e) {
      if (e.key !== NAME + '-lease' || e.storageArea !== localStorage) return;
      if (e.newValue === null && !holder.held) claim();
      else if (holder.held && othersLease(readLease())) lost();
    });
    window.addEventListener('pagehide', function () {
      if (holder.held) {
        var lease = readLease();
        if (lease !== null && lease.id === me) localStorage.removeItem(NAME + '-lease');
        holder.held = false;
        Module.orbivaleOtherTab = true;
      }
    });
    // A page brought back from the back-forward cache gave its lease up on the way in.
    window.addEventListener('pageshow', function (e) {
      if (e.persisted) claim();
    });
  }

  // Whether this tab may write now. Under a lease it is read again and renewed, so a tab whose
  // lease lapsed while it was frozen never writes over the tab that took it.
  holder.mayWrite = function () {
    if (holder.way !== 'lease' || !holder.held) return holder.held;
    try {
      if (othersLease(readLease())) {
        lost();
        return false;
      }
      writeLease();
    } catch (err) {
      // localStorage gone since the tab was elected: nothing can be elected now either.
    }
    return true;
  };

  var leaseWorks = false;
  try {
    localStorage.setItem(NAME + '-probe', '1');
    localStorage.removeItem(NAME + '-probe');
    leaseWorks = true;
  } catch (err) {
    console.warn('orbivale: no Web Locks and no localStorage: two tabs may save over each other', err);
  }
  if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
    useLocks();
  } else if (leaseWorks) {
    useLease();
  } else {
    holder.held = true;
    answer();
  }

  // --- Writing the settings to IndexedDB ---------------------------------------------------------
  // The files are put in the folder's IndexedDB store by hand rather than through FS.syncfs:
  // a write the browser aborts (storage full) never calls syncfs back, so a failed save would
  // be neither reported nor tried again. Here the transaction's end decides: complete is
  // saved, anything else is tried again a second later until it lands.
  var mount = '';
  var files = [];
  var writing = false;
  var again = false;
  var retry = null;
  var warned = false;
  Module.orbivaleSaves = 0;

  function writeOut(done) {
    IDBFS.getDB(mount, function (err, db) {
      if (err) return done(err);
      var finished = false;
      var finish = function (e) {
        if (!finished) {
          finished = true;
          done(e);
        }
      };
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        return finish(e);
      }
      tx.oncomplete = function () { finish(null); };
      tx.onabort = function () { finish(tx.error || new Error('the browser aborted the write')); };
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      try {
        files.forEach(function (path) {
          if (FS.analyzePath(path).exists) {
            IDBFS.loadLocalEntry(path, function (e, entry) {
              if (e) throw e;
              store.put(entry, path);
            });
          } else {
            store.delete(path);
          }
        });
      } catch (e) {
        tx.abort();
        finish(e);
      }
    });
  }

  function landed(err) {
    writing = false;
    Module.orbivaleSyncing = false;
    if (err) {
      if (!warned) console.warn('orbivale: the settings did not reach IndexedDB; trying again each second', err);
      warned = true;
      Module.orbivaleSavesFailing = true;
      if (retry === null) {
        retry = setTimeout(function () {
          retry = null;
          holder.write();
        }, RETRY_MS);
      }
      return;
    }
    if (warned) console.warn('orbivale: the settings reached IndexedDB again');
    warned = false;
    Module.orbivaleSavesFailing = false;
    Module.orbivaleSaves++;
    if (again) {
      again = false;
      holder.write();
    }
  }

  // Writes the settings files out; a write asked for while one runs follows it, so the last
  // values always land and two writes never overlap.
  holder.write = function () {
    if (!holder.mayWrite()) return;
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    again = false;
    Module.orbivaleSyncing = true;
    writeOut(landed);
  };

  // Mounts the folder and reads it in; `ready` once both that and the holder's answer are in.
  holder.mount = function (path, names, ready) {
    mount = path;
    files = names;
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
    var waiting = 2;
    var one = function () {
      if (--waiting === 0) ready();
    };
    holder.whenAnswered(one);
    FS.syncfs(true, function (err) {
      if (err) console.warn('orbivale: no stored settings could be read', err);
      one();
    });
  };

  // Reads the folder in again, for a tab handed the settings by another: 2 once it is in.
  holder.reread = function () {
    if (holder.rereadState === 0 && !writing) {
      holder.rereadState = 1;
      FS.syncfs(true, function (err) {
        if (err) {
          console.warn('orbivale: the stored settings could not be read again', err);
          setTimeout(function () { holder.rereadState = 0; }, RETRY_MS);
          return;
        }
        holder.rereadState = 2;
      });
    }
    var state = holder.rereadState;
    if (state === 2) holder.rereadState = 0;
    return state;
  };
})();
