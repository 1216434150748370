// The page around the game (docs/web.md): sizes the stage, passes the safe area, keeps the data
// folder in the browser's store, shows the loading screen, and registers the service worker.
'use strict';
(function () {
  const MaxPixelRatio = 2;       // a 3x phone draws at 2x: a third of the pixels, no visible loss
  const StoreSyncInterval = 1000; // at most one store write a second while saves keep coming
  const PortraitAspect = 9 / 16;  // wider than this, the portrait game stands centred
  const DataFolder = '/data';

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const progress = document.getElementById('progress');
  const statusText = document.getElementById('status');
  const insets = document.getElementById('insets');

  function showMessage(text) {
    loading.classList.add('hidden');
    document.getElementById('message-text').textContent = text;
    document.getElementById('message').classList.remove('hidden');
  }

  function notice(text, seconds) {
    const box = document.getElementById('notice');
    box.textContent = text;
    box.classList.remove('hidden');
    setTimeout(() => box.classList.add('hidden'), seconds * 1000);
  }

  // The game's own context, made here while the game downloads: making one is tens of
  // milliseconds, and SDL's later getContext gets this one back at once. The attributes are the
  // ones SDL asks for (24-bit depth, stencil, no alpha, no multisampling).
  function hasWebGL2() {
    try {
      return !!canvas.getContext('webgl2', {
        alpha: false, depth: true, stencil: true, antialias: false, premultipliedAlpha: true,
        preserveDrawingBuffer: false,
      });
    } catch (e) {
      return false;
    }
  }

  // What the tests and the page read back (tests/web).
  const page = (window.tidewood = {
    started: false, ended: null, storage: 'pending', syncs: 0, log: [], firstFrameMs: null, frameMs: [],
    /// The game as a dump (docs/web.md), parsed: for tests and tools that read the game from outside.
    dump() {
      const path = '/tmp/page-dump.json';
      if (!page.started || page.ended !== null || !Module.ccall('tidewood_write_dump', 'number', ['string'], [path]))
        return null;
      return JSON.parse(FS.readFile(path, { encoding: 'utf8' }));
    },
  });

  if (!hasWebGL2()) {
    showMessage('Tidewood needs WebGL 2, which this browser does not offer. ' +
      'Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.');
    page.ended = 'no-webgl2';
    return;
  }

  // SDL reads the device pixel ratio to size the canvas's pixels; past the cap it costs fill rate
  // for nothing the eye sees on a phone.
  const ratio = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
    Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable !== false) {
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get: () => Math.min(ratio.get.call(window) || 1, MaxPixelRatio),
    });
  }

  function stageSize() {
    const h = Math.max(64, Math.round(window.innerHeight));
    let w = Math.max(64, Math.round(window.innerWidth));
    if (w / h > PortraitAspect + 0.01) w = Math.round(h * PortraitAspect);
    return { w, h };
  }

  function safeArea() {
    const style = getComputedStyle(insets);
    return { top: Math.round(parseFloat(style.paddingTop) || 0), bottom: Math.round(parseFloat(style.paddingBottom) || 0) };
  }

  // Before SDL's own resize handler (registered later), so it measures the stage's new size.
  function layout() {
    const { w, h } = stageSize();
    stage.style.width = w + 'px';
    stage.style.height = h + 'px';
    if (page.started && Module._tidewood_set_safe_area) {
      const area = safeArea();
      Module._tidewood_set_safe_area(area.top, area.bottom);
    }
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', () => setTimeout(layout, 100));
  layout();

  // The store: the data folder is IndexedDB's (IDBFS). Files the game writes land in memory; a
  // save is durable once the store has it, so the page copies changes there after the game says
  // it wrote (at most once a second) and at once when the page is hidden, frozen or closed.
  let store = false;
  let dirty = false;
  let syncing = false;
  let lastSync = -Infinity;
  let timer = null;

  // Files of the data folder by path, with the modification time the store has of each.
  const stored = new Map();

  function localFiles(folder, into = new Map()) {
    for (const name of FS.readdir(folder)) {
      if (name === '.' || name === '..') continue;
      const path = folder + '/' + name;
      const stat = FS.stat(path);
      if (FS.isDir(stat.mode)) localFiles(path, into);
      else if (FS.isFile(stat.mode)) into.set(path, stat.mtime.getTime());
    }
    return into;
  }

  function syncNow() {
    if (timer) clearTimeout(timer);
    timer = null;
    if (!store) return;
    dirty = false;
    syncing = true;
    lastSync = performance.now();
    const snapshot = localFiles(DataFolder);
    FS.syncfs(false, (err) => {
      syncing = false;
      page.syncs++;
      if (err) console.error('tidewood: storing the data folder failed: ' + err);
      else for (const [path, time] of snapshot) stored.set(path, time);
      if (dirty) scheduleSync();
    });
  }

  function scheduleSync() {
    if (timer || !store) return;
    if (syncing) return; // the sync's end looks again
    timer = setTimeout(syncNow, Math.max(0, lastSync + StoreSyncInterval - performance.now()));
  }

  // The page is going (hidden, frozen or closed): the store gets every changed file in one
  // transaction issued before the handler returns. A whole syncfs first reads the store's list
  // back, a step of its own that a closing page never reaches.
  function storeAtOnce() {
    const db = IDBFS.dbs[DataFolder];
    if (!store || !db) return false;
    const local = localFiles(DataFolder);
    const changed = [...local].filter(([path, time]) => stored.get(path) !== time);
    const gone = [...stored.keys()].filter((path) => !local.has(path));
    if (changed.length === 0 && gone.length === 0) return true;
    const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
    for (const path of gone) {
      files.delete(path);
      stored.delete(path);
    }
    for (const [path, time] of changed) {
      IDBFS.loadLocalEntry(path, (err, entry) => {
        if (!err) IDBFS.storeRemoteEntry(files, path, entry, () => {});
      });
      stored.set(path, time);
    }
    transaction.onerror = () => console.error('tidewood: storing the data folder failed: ' + transaction.error);
    if (transaction.commit) transaction.commit();
    page.syncs++;
    return true;
  }

  function flushNow() {
    if (!page.started || page.ended !== null) return;
    Module._tidewood_flush_saves();
    dirty = false;
    if (timer) clearTimeout(timer);
    timer = null;
    if (!storeAtOnce()) syncNow();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flushNow();
  });
  window.addEventListener('pagehide', flushNow);
  document.addEventListener('freeze', flushNow);

  function withoutStore(reason) {
    store = false;
    page.storage = 'none';
    console.warn('tidewood: no storage: ' + reason);
    notice('This browser keeps no data for this page (private browsing?): ' +
      'you can play, but your progress is lost when the page closes.', 8);
  }

  function mountStore() {
    FS.mkdir(DataFolder);
    let db = null;
    try {
      db = window.indexedDB;
    } catch (e) {
      db = null;
    }
    if (!db) {
      withoutStore('no IndexedDB');
      return;
    }
    FS.mount(IDBFS, {}, DataFolder);
    Module.addRunDependency('store');
    let answered = false;
    const done = (err) => {
      if (answered) return;
      answered = true;
      if (err) {
        try {
          FS.unmount(DataFolder);
        } catch (e) { /* already plain memory */ }
        withoutStore(String(err && (err.message || err.name) || err));
      } else {
        store = true;
        page.storage = 'indexeddb';
        for (const [path, time] of localFiles(DataFolder)) stored.set(path, time);
      }
      Module.removeRunDependency('store');
    };
    try {
      FS.syncfs(true, done);
    } catch (e) {
      done(e);
    }
  }

  const size = stageSize();
  const area = safeArea();
  const args = ['--data-dir', DataFolder, '--width', String(size.w), '--height', String(size.h)];
  if (area.top + area.bottom > 0 && area.top + area.bottom < size.h / 2)
    args.push('--safe-area', area.top + ',' + area.bottom);
  const extra = new URLSearchParams(location.search).get('args');
  if (extra) args.push(...extra.split(' ').filter(Boolean));

  window.Module = {
    canvas,
    arguments: args,
    preRun: [mountStore],
    print: (text) => { page.log.push(text); console.log(text); },
    printErr: (text) => { page.log.push(text); console.warn(text); },
    setStatus: (text) => {
      // "Downloading data... (loaded/total)" while the content comes.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) progress.style.width = Math.round(100 * Number(m[1]) / Math.max(1, Number(m[2]))) + '%';
      if (text) statusText.textContent = text.replace(/\s*\(.*\)$/, '').replace('...', '…');
    },
    onGameStarted: () => {
      page.started = true;
      loading.classList.add('hidden');
      layout();
    },
    onFrameDone: (ms) => {
      if (page.frameMs.push(ms) > 600) page.frameMs.shift();
    },
    onFirstFrame: () => {
      page.firstFrameMs = performance.now();
      // What the start changed (a damaged save set aside, the log) goes to the store too.
      dirty = true;
      scheduleSync();
    },
    onFilesWritten: () => {
      dirty = true;
      scheduleSync();
    },
    onGameEnd: (status) => {
      page.ended = status;
      syncNow();
      showMessage('The game has ended. Reload the page to play again.');
    },
    onAbort: (what) => {
      page.ended = 'abort';
      showMessage('Tidewood stopped: ' + what + '. Reload the page to try again.');
    },
  };

  const script = document.createElement('script');
  script.src = 'tidewood.js';
  script.onerror = () => showMessage('The game could not be downloaded. Check the connection and reload.');
  document.body.appendChild(script);

  if ('serviceWorker' in navigator && location.protocol !== 'file:' && !new URLSearchParams(location.search).has('nosw')) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('tidewood: no offline copy: ' + e));
  }
})();
