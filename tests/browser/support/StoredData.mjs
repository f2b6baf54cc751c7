// What the game's page has put into IndexedDB, for tests that reload it.
//   await browser.waitFor(`(${storedUpTo})().then((t) => t >= ${since})`, { ... });

// The newest time stamp of the files the page keeps in IndexedDB (emscripten's IDBFS keeps
// the data folder in a database named after it, /data). Runs in the page.
export const storedUpTo = () => new Promise((resolve) => {
  const open = indexedDB.open('/data');
  open.onerror = () => resolve(0);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(0);
    const all = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAll();
    all.onsuccess = () => resolve(Math.max(0, ...all.result.map((e) => e.timestamp.getTime())));
    all.onerror = () => resolve(0);
  };
});
