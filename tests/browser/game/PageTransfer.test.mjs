// What the page costs to fetch when the reference GM service serves it: the bytes a first
// visit transfers (the gzip copies where the build made them) and a revisit (nothing but
// revalidations answered 304), and the time to the first frame of the level each time.
//   node PageTransfer.test.mjs <build-web>/app/web <native build with gm-server>
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { withBrowser } from '../support/Browser.mjs';
import { waitForReady } from '../support/GamePage.mjs';
import { listeningPort } from '../support/GmService.mjs';

const [pageDir, serverBuild] = process.argv.slice(2);
if (!pageDir || !serverBuild) {
  console.error('usage: node PageTransfer.test.mjs <page folder> <build folder of gm-server>');
  process.exit(2);
}
const FILES = ['index.html', 'ricochet.js', 'ricochet.wasm', 'ricochet.data'];

// The service over plain HTTP on a free loopback port, so that what is measured does not
// depend on how the browser caches a site whose certificate it was told to overlook.
function startService(home, webRoot) {
  writeFileSync(join(home, 'config.json'), JSON.stringify({
    games: [{ gameId: 1, secretKey: 'page-transfer-test' }],
    gameSettings: { minClientVersion: 0, trackProgress: true, liveTuneEnabled: true },
  }));
  const child = spawn(join(serverBuild, 'services/gm-server/gm-server'),
                      ['--config', join(home, 'config.json'), '--db', join(home, 'gm.sqlite'),
                       '--port', '0', '--web-root', webRoot],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = listeningPort(child);
  return { child, port };
}

// One visit: the time from the navigation's start to the game's first frame, and the bytes
// each of the page's files took on the wire (headers included; 0 from the cache unasked).
async function visit(browser, url) {
  await browser.open(url);
  await waitForReady(browser, { intervalMs: 10 });
  return browser.evaluate((files) => {
    const readyMs = performance.now();
    const entries = [...performance.getEntriesByType('navigation'),
                     ...performance.getEntriesByType('resource')];
    const bytes = {};
    for (const file of files) {
      const entry = entries.find((e) => new URL(e.name).pathname === (file === 'index.html' ? '/' : `/${file}`));
      bytes[file] = entry ? entry.transferSize : -1;
    }
    return { readyMs, bytes };
  }, FILES);
}

const scratch = mkdtempSync(join(tmpdir(), 'ricochet-transfer-'));
const webRoot = join(scratch, 'web');
const home = join(scratch, 'gm');
let service;
try {
  mkdirSync(webRoot);
  mkdirSync(home);
  let plainBytes = 0;
  let packedBytes = 0;
  for (const file of FILES) {
    copyFileSync(join(pageDir, file), join(webRoot, file));
    plainBytes += statSync(join(pageDir, file)).size;
    if (existsSync(join(pageDir, `${file}.gz`))) {
      copyFileSync(join(pageDir, `${file}.gz`), join(webRoot, `${file}.gz`));
      packedBytes += statSync(join(pageDir, `${file}.gz`)).size;
    }
  }
  // The game's id and key, as the page reads them beside itself.
  writeFileSync(join(webRoot, 'gm.json'), JSON.stringify({ gameId: 1, secretKey: 'page-transfer-test' }));
  service = startService(home, webRoot);
  const url = `http://127.0.0.1:${await service.port}/`;

  await withBrowser({ width: 540, height: 960, timeoutMs: 60000 }, async (browser) => {
    const first = await visit(browser, url);
    const again = await visit(browser, url);
    const total = (v) => Object.values(v.bytes).reduce((a, b) => a + b, 0);
    console.log(`page files: ${plainBytes} bytes, their gzip copies ${packedBytes}`);
    for (const [name, v] of [['first visit', first], ['revisit', again]])
      console.log(`${name}: ${total(v)} bytes transferred ${JSON.stringify(v.bytes)}, ` +
                  `first frame at ${Math.round(v.readyMs)} ms`);
    for (const file of FILES) assert.ok(first.bytes[file] > 0, `${file} was fetched on the first visit`);
    assert.ok(packedBytes > 0, 'the build made no gzip copies of the page');
    assert.ok(total(first) < packedBytes + 20000,
              `the first visit took ${total(first)} bytes, the gzip copies are ${packedBytes}`);
    for (const file of FILES)
      assert.ok(again.bytes[file] < 1000, `${file} took ${again.bytes[file]} bytes on the revisit`);
  });
} finally {
  if (service) service.child.kill();
  rmSync(scratch, { recursive: true, force: true });
}
console.log('passed: a first visit transfers the gzip copies, a revisit only revalidations');
