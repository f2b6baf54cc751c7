// The page's vibrations go to navigator.vibrate: a tap fires straight at the first level's
// one enemy, whose death and the won level each ask for a short vibration, the kill's shorter
// than the win's. navigator.vibrate is replaced by a recorder, as headless Chromium has no
// motor.
//   node PageVibration.test.mjs <build-web>/app/web
import assert from 'node:assert/strict';

import { withBrowser } from '../support/Browser.mjs';
import { NO_GM_CONFIG, waitForReady } from '../support/GamePage.mjs';
import { serveFolder } from '../support/StaticServer.mjs';

const pageDir = process.argv[2];
if (!pageDir) {
  console.error('usage: node PageVibration.test.mjs <folder of index.html and ricochet.js>');
  process.exit(2);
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
    await browser.evaluate(() => {
      window.vibrations = [];
      Object.defineProperty(navigator, 'vibrate', {
        configurable: true,
        value: (milliseconds) => { window.vibrations.push(milliseconds); return true; },
      });
    });
    // The level's cover fades out and the hint starts before a tap is taken.
    await browser.waitForFrames(120);
    const box = await browser.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height * 0.6 };
    });
    await browser.mouseDown(box.x, box.y);
    await browser.waitForFrames(2);
    await browser.mouseUp(box.x, box.y);
    await browser.waitFor('JSON.parse(Module.ricochetState()).bulletsFired >= 1', {
      timeoutMs: 5000, what: 'a bullet fired after the tap',
    });
    await browser.waitFor('window.vibrations.length >= 2', {
      timeoutMs: 15000, what: 'the kill\'s and the won level\'s vibrations',
    });
    const felt = await browser.evaluate('window.vibrations');
    assert.equal(felt.length, 2, `vibrations asked: ${JSON.stringify(felt)}`);
    assert.ok(felt[0] > 0 && felt[0] < felt[1] && felt[1] <= 200, JSON.stringify(felt));
  });
} finally {
  await site.close();
}
