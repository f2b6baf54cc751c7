// The game's page when the browser's storage fails it: without IndexedDB it plays and says
// in the page that nothing is saved; a saved game that is not a database, and a storage that
// refuses writes (full), are told to the player in the page too, and the game plays on.
//   node PageStorage.test.mjs <build-web>/app/web
import assert from 'node:assert/strict';

import { withBrowser } from '../support/Browser.mjs';
import { NO_GM_CONFIG, gameState as state, waitForReady } from '../support/GamePage.mjs';
import { serveFolder } from '../support/StaticServer.mjs';

const pageDir = process.argv[2];
if (!pageDir) {
  console.error('usage: node PageStorage.test.mjs <folder of index.html and ricochet.js>');
  process.exit(2);
}

const notice = (browser) => browser.evaluate(() => {
  const n = document.getElementById('notice');
  return n.hidden ? '' : n.textContent;
});

// The page ready, then a drag from the lower middle of the canvas fires a shot.
async function playsAShot(browser) {
  await waitForReady(browser);
  await browser.waitFor('JSON.parse(Module.ricochetState()).frames > 240', {
    timeoutMs: 60000, what: 'the level under way',
  });
  const box = await browser.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const at = (u, v) => ({ x: box.x + u * box.width, y: box.y + v * box.height });
  await browser.drag(at(0.5, 0.7), at(0.45, 0.8), { steps: 6 });
  await browser.waitFor('JSON.parse(Module.ricochetState()).bulletsFired >= 1', {
    timeoutMs: 5000, what: 'a bullet fired after the release',
  });
}

const site = await serveFolder(pageDir);
try {
  // No IndexedDB at all (as in some private or locked-down browsers).
  await withBrowser({ width: 360, height: 640, timeoutMs: 60000, allow: [NO_GM_CONFIG] }, async (browser) => {
    await browser.send('Page.addScriptToEvaluateOnNewDocument', {
      source: "Object.defineProperty(window, 'indexedDB', { value: undefined });",
    });
    await browser.open(`${site.origin}/`);
    await playsAShot(browser);
    assert.match(await notice(browser), /No storage.*nothing is saved/);
    // A value set now is gone after a reload, and the page plays again.
    await browser.evaluate('Module.ricochetSetPreference("browserTest.value", "set")');
    await browser.reload();
    await playsAShot(browser);
    assert.equal(await browser.evaluate('Module.ricochetGetPreference("browserTest.value")'), null);
    assert.equal((await state(browser)).errors, 0);
  });

  // A saved store that is not a database: written into IndexedDB as emscripten's IDBFS keeps
  // files, from a document of the same origin (the page's script, shown as text), before the
  // game's first visit.
  await withBrowser({
    width: 360, height: 640, timeoutMs: 60000,
    allow: [NO_GM_CONFIG, /Preferences: .*prefs\.sqlite/],
  }, async (browser) => {
    await browser.open(`${site.origin}/ricochet.js`);
    await browser.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data', 21);
      open.onupgradeneeded = () => {
        open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('FILE_DATA', 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        const now = new Date();
        files.put({ timestamp: now, mode: 0o40777 }, '/data');
        files.put({ timestamp: now, mode: 0o100666,
                    contents: new TextEncoder().encode('not a database, '.repeat(64)) },
                  '/data/prefs.sqlite');
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      };
    }));
    await browser.open(`${site.origin}/`);
    await playsAShot(browser);
    assert.match(await notice(browser), /saved game could not be used .*this visit keeps nothing/);
    assert.ok((await state(browser)).errors >= 1, 'the game logged the store it could not open');
  });

  // A storage that refuses every write, as a full one does.
  await withBrowser({ width: 360, height: 640, timeoutMs: 60000, allow: [NO_GM_CONFIG] }, async (browser) => {
    await browser.send('Page.addScriptToEvaluateOnNewDocument', {
      source: `IDBObjectStore.prototype.put = function () {
                 throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
               };`,
    });
    await browser.open(`${site.origin}/`);
    await playsAShot(browser);
    await browser.evaluate('Module.ricochetSetPreference("browserTest.value", "set")');
    await browser.waitFor(() => /progress could not be saved .*QuotaExceeded.*full/.test(
      document.getElementById('notice').textContent), { timeoutMs: 10000, what: 'the notice' });
    assert.equal(await browser.evaluate(() => document.getElementById('notice').hidden), false);
    assert.equal(await browser.evaluate('Module.ricochetGetPreference("browserTest.value")'), 'set');
  });
} finally {
  await site.close();
}
console.log('passed: the page without storage, with a broken store and with a full one');
