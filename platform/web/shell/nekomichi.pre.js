// The page's side of the game (runs inside index.js, before the program).
//
// Start-up: take the one-tab lock, mount the save folder /save on IndexedDB
// (IDBFS) and read it back, then start the game. Every rename or removal in
// /save (the save's atomic write ends with a rename of its temporary) queues
// a write-back to IndexedDB, so a closed tab keeps what was saved.
Module.nekoLog = [];
Module.nekoSaveSyncs = 0;   // write-backs finished (the browser test waits on it)
Module.nekoSaveErrors = 0;
Module.nekoTitleAt = 0;     // ms from navigation to the end of the first frame showing the title
Module.postMainLoop = function () {
  if (Module.nekoTitleAt) return;
  if (Module.ccall('neko_web_state', 'string', [], []) === 'TITLE') Module.nekoTitleAt = performance.now();
};
Module.print = function (text) { Module.nekoLog.push(text); console.log(text); };
Module.printErr = function (text) { Module.nekoLog.push(text); console.warn(text); };

(function () {
  var SAVE = '/save';
  var syncing = false, again = false, timer = null;

  function writeBack() {
    timer = null;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        Module.nekoSaveErrors++;
        console.error('saving to the browser storage failed: ' + err);
      } else {
        Module.nekoSaveSyncs++;
      }
      if (again) { again = false; writeBack(); }
    });
  }
  // Several files of one frame (a save and its backup) go back together.
  function queueWriteBack(path) {
    if (typeof path !== 'string' || path.indexOf(SAVE + '/') !== 0) return;
    if (timer === null) timer = setTimeout(writeBack, 0);
  }

  function watchSaveFolder() {
    var rename = FS.rename, unlink = FS.unlink;
    FS.rename = function (from, to) { var r = rename.apply(FS, arguments); queueWriteBack(to); return r; };
    FS.unlink = function (path) { var r = unlink.apply(FS, arguments); queueWriteBack(path); return r; };
  }

  function pageLanguage() {
    var q = /[?&]lang=(ja|es|en)\b/.exec(location.search);
    if (q) return q[1];
    var l = (navigator.language || '').slice(0, 2).toLowerCase();
    return (l === 'ja' || l === 'es' || l === 'en') ? l : '';
  }

  // The game's language, chosen here so that the page fetches that
  // language's pictures only: the page's ?lang=, else the browser's
  // language, English for any other.
  function gameLanguage() {
    return pageLanguage() || 'en';
  }

  // Atlas pages come in packs by size and language (pack_pages.py): "NKP1",
  // the index's length, the index, then the files. Each is fetched once;
  // a failed fetch may be asked for again.
  var packs = {};
  function loadPack(name) {
    if (packs[name]) return packs[name];
    var p = fetch(name + '.pack').then(function (r) {
      if (!r.ok) throw new Error(name + '.pack: HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (buf) {
      var bytes = new Uint8Array(buf);
      if (bytes.length < 8 || String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== 'NKP1')
        throw new Error(name + '.pack is not a pack of pages');
      var len = new DataView(buf).getUint32(4, true);
      var index = JSON.parse(new TextDecoder().decode(bytes.subarray(8, 8 + len)));
      var at = 8 + len;
      index.forEach(function (f) {
        if (typeof f.path !== 'string' || f.path.indexOf('..') >= 0 || !(f.size >= 0) || at + f.size > bytes.length)
          throw new Error(name + '.pack is damaged');
        var path = '/res/' + f.path;
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, bytes.subarray(at, at + f.size));
        at += f.size;
      });
      Module.nekoPacks.push(name);
    });
    packs[name] = p;
    p.catch(function () { delete packs[name]; });
    return p;
  }
  Module.nekoPacks = [];  // the packs in the file system (the browser test looks)
  // The game asks for the full-size pages once its canvas shows more than
  // the half-size ones can: it draws those until these have come.
  Module.nekoFetchFullPages = function () {
    var lang = gameLanguage();
    Promise.all([loadPack('pages-full-' + lang), loadPack('pages-full-shared')]).then(function () {
      Module.ccall('neko_web_pages_arrived', null, [], []);
    }, function (e) {
      console.warn('the full-size pictures did not come (' + e + '); the half-size ones stay');
    });
  };

  function startGame() {
    try { FS.mkdir(SAVE); } catch (e) { /* exists */ }
    FS.mount(IDBFS, {}, SAVE);
    FS.syncfs(true, function (err) {
      if (err) {
        // Storage refused (a private window may): play on, progress lasts
        // for this visit only.
        console.error('the browser storage cannot be read: ' + err + '; progress will not be kept');
      }
      watchSaveFolder();
      var lang = gameLanguage();
      Promise.all([loadPack('pages-half-' + lang), loadPack('pages-half-shared')]).then(function () {
        var verbose = /[?&]verbose\b/.test(location.search) ? 1 : 0;
        var code = Module.ccall('neko_web_start', 'number', ['string', 'number'], [lang, verbose]);
        Module.nekoStartCode = code;
        if (code !== 0 && Module.nekoShowMessage) Module.nekoShowMessage('The game could not start.');
      }, function (e) {
        console.error('the game\'s pictures could not be downloaded: ' + e);
        if (Module.nekoShowMessage)
          Module.nekoShowMessage('The game could not download its pictures. Check the connection and reload the page.');
      });
    });
  }

  // One tab plays on the save: a second tab on the same site would write
  // over the first one's clears. It waits, says why, and starts by itself
  // once the other tab is closed.
  Module.nekoBoot = function () {
    if (!navigator.locks || !navigator.locks.request) {
      console.warn('this browser cannot tell whether the game is open in another tab');
      startGame();
      return;
    }
    var held = function () { startGame(); return new Promise(function () {}); };
    navigator.locks.request('nekomichi-save', { ifAvailable: true }, function (lock) {
      if (lock) return held();
      Module.nekoOpenElsewhere = true;
      if (Module.nekoShowMessage)
        Module.nekoShowMessage('The game is open in another tab. Close it there and this page starts by itself.');
      return navigator.locks.request('nekomichi-save', function () {
        Module.nekoOpenElsewhere = false;
        if (Module.nekoShowMessage) Module.nekoShowMessage('');
        return held();
      });
    });
  };

  // Paste (Ctrl+V, a menu's Paste): the text goes to the game's text field
  // that listens (the stage code field), as if typed. The browser owns the
  // clipboard; the page only sees what the player pastes.
  document.addEventListener('paste', function (e) {
    var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    if (!text || Module.nekoStartCode !== 0) return;  // before the game runs, or when it could not start
    e.preventDefault();
    Module.ccall('neko_web_paste', null, ['string'], [text.slice(0, 4096)]);
  });

  // Posts: the Web Share API when it takes a picture, else two downloads.
  Module.nekoSharePost = function (text, png) {
    var file = png ? new File([png], 'nekomichi.png', { type: 'image/png' }) : null;
    var data = file ? { text: text, files: [file] } : { text: text };
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
      navigator.share(data).catch(function (e) { console.warn('share: ' + e); });
      return;
    }
    var download = function (blob, name) {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
    };
    var stamp = new Date().toISOString().replace(/[-:]/g, '').slice(0, 15);
    if (file) download(file, 'nekomichi-' + stamp + '.png');
    download(new Blob([text], { type: 'text/plain' }), 'nekomichi-' + stamp + '.txt');
  };
})();
