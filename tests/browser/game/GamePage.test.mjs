// The game's page in headless Chromium: it loads and draws with its own icon, a drag and
// release on the canvas fires a bullet (the game's state says so) and changes the picture
// beyond what moves by itself, a preference set through the page is read back after a
// reload, and on the reloaded page a finger's drag fires as the mouse's did.
//   node GamePage.test.mjs <build-web>/app/web
// Served without gm.json, so the game plays without the GM service.
import assert from 'node:assert/strict';

import { countDifferingPixels, motionMask, withBrowser } from '../support/Browser.mjs';
import { NO_GM_CONFIG, gameState as state, waitForReady } from '../support/GamePage.mjs';
import { serveFolder } from '../support/StaticServer.mjs';
import { storedUpTo } from '../support/StoredData.mjs';

const pageDir = process.argv[2];
if (!pageDir) {
  console.error('usage: node GamePage.test.mjs <folder of index.html and ricochet.js>');
  process.exit(2);
}

// Channel differences below this are the rasteriser's, not the game's.
const TOLERANCE = 16;


// Screenshots every `frames` frames until two in a row differ in under a twentieth of the
// pixels: the level's opening transition is over.
async function settledPicture(browser, frames) {
  let previous = await browser.screenshot();
  for (let tries = 0; tries < 20; ++tries) {
    await browser.waitForFrames(frames);
    const current = await browser.screenshot();
    const changed = countDifferingPixels(previous, current, TOLERANCE);
    if (changed < (current.width * current.height) / 20) return current;
    previous = current;
  }
  throw new Error('the picture never settled after the page was ready');
}


const site = await serveFolder(pageDir);
try {
  await withBrowser({
    width: 360,
    height: 640,
    timeoutMs: 60000,
    allow: [NO_GM_CONFIG],
  }, async (browser) => {
    await browser.open(`${site.origin}/`);
    await waitForReady(browser);
    // The page's icon is its own, an image that draws, so the browser asks for no other.
    const icon = await browser.evaluate(() => new Promise((resolve) => {
      const link = document.querySelector('link[rel~="icon"]');
      if (!link) return resolve('no icon link');
      const image = new Image();
      image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
      image.onerror = () => resolve(`${link.href.slice(0, 40)}… does not load`);
      image.src = link.href;
    }));
    assert.match(icon, /^[1-9]\d*x[1-9]\d*$/, `the page's icon: ${icon}`);
    const start = await state(browser);
    assert.equal(start.bulletsFired, 0);
    assert.ok(start.level >= 1, `level ${start.level}`);

    // What moves without input (the hint's animation, the characters' idle), to ignore.
    const idle = [await settledPicture(browser, 20)];
    for (let i = 0; i < 3; ++i) {
      await browser.waitForFrames(15);
      idle.push(await browser.screenshot());
    }
    const moving = motionMask(idle, TOLERANCE, 3);
    const movingShare = moving.reduce((n, v) => n + v, 0) / moving.length;
    assert.ok(movingShare < 0.25, `${Math.round(movingShare * 100)} % of the picture moves by itself`);
    const before = idle[idle.length - 1];

    // Pull back and down from the lower middle of the canvas, and let go.
    const box = await browser.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    assert.ok(box.width > 100 && box.height > 100, `canvas ${JSON.stringify(box)}`);
    const at = (u, v) => ({ x: box.x + u * box.width, y: box.y + v * box.height });
    const [from, to] = [at(0.5, 0.7), at(0.39, 0.89)];
    await browser.drag(from, to, { steps: 8 });
    await browser.waitFor('JSON.parse(Module.ricochetState()).bulletsFired >= 1', {
      timeoutMs: 5000, what: 'a bullet fired after the release',
    });
    assert.equal((await state(browser)).bulletsFired, 1);

    await browser.waitForFrames(10);
    const after = await browser.screenshot();
    const changed = countDifferingPixels(before, after, TOLERANCE, moving);
    assert.ok(changed > 500, `${changed} pixels changed by the shot, beyond what moves by itself`);

    // A preference survives a reload once the page has stored it in IndexedDB.
    const value = `kept ${Date.now()}`;
    const setAt = await browser.evaluate((v) => {
      const now = Date.now();
      Module.ricochetSetPreference('browserTest.value', v);
      return now;
    }, value);
    assert.equal(await browser.evaluate('Module.ricochetGetPreference("browserTest.value")'), value);
    await browser.waitFor(`(${storedUpTo})().then((t) => t >= ${setAt})`, {
      timeoutMs: 10000, what: 'the preference stored in IndexedDB',
    });
    await browser.reload();
    await waitForReady(browser);
    assert.equal(await browser.evaluate('Module.ricochetGetPreference("browserTest.value")'), value);
    assert.equal(await browser.evaluate('Module.ricochetGetPreference("browserTest.absent")'), null);
    assert.equal((await state(browser)).bulletsFired, 0);

    await settledPicture(browser, 20);
    await browser.touchDrag(from, to, { steps: 8 });
    await browser.waitFor('JSON.parse(Module.ricochetState()).bulletsFired >= 1', {
      timeoutMs: 5000, what: 'a bullet fired after the finger was lifted',
    });
    assert.equal((await state(browser)).bulletsFired, 1);
    // The game logged no error (they also reach the console as errors, which fail the test).
    assert.equal((await state(browser)).errors, 0);
    const missingIcon = browser.messages.filter((m) => /favicon/.test(m.text));
    assert.deepEqual(missingIcon, [], 'no request for a favicon failed');
  });
} finally {
  await site.close();
}
console.log('passed: the game page');
