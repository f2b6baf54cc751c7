// The shop in the game's page, in headless Chromium: with coins set through the address, a
// click on the in-game panel's SHOP button (once the character can aim) opens the shop, a click
// on a row the coins pay for buys and wears the item, and the purchase is read back after a
// reload.
//   node ShopPage.test.mjs <build-web>/app/web
// Served without gm.json, so the game plays without the GM service.
import assert from 'node:assert/strict';

import { withBrowser } from '../support/Browser.mjs';
import { NO_GM_CONFIG, waitForReady } from '../support/GamePage.mjs';
import { serveFolder } from '../support/StaticServer.mjs';
import { storedUpTo } from '../support/StoredData.mjs';

const pageDir = process.argv[2];
if (!pageDir) {
  console.error('usage: node ShopPage.test.mjs <folder of index.html and ricochet.js>');
  process.exit(2);
}

const preference = (browser, key) => browser.evaluate(`Module.ricochetGetPreference("${key}")`);

const site = await serveFolder(pageDir);
try {
  await withBrowser({
    width: 360,
    height: 640,
    timeoutMs: 60000,
    allow: [NO_GM_CONFIG],
  }, async (browser) => {
    await browser.open(`${site.origin}/?level=3&debug=coins=1000`);
    await waitForReady(browser);
    await browser.waitFor('JSON.parse(Module.ricochetState()).canAim === true', {
      timeoutMs: 20000, what: 'the character ready to aim',
    });
    await browser.waitForFrames(10);
    const box = await browser.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    // Places on the 540x960 layout the screens are made for.
    const at = (x, y) => ({ x: box.x + (x / 540) * box.width, y: box.y + (y / 960) * box.height });
    // The pointer travels to the place first, as a mouse does: a press with no move before it
    // is taken where the previous click was.
    const click = async ({ x, y }) => {
      await browser.mouseMove(x, y);
      await browser.waitForFrames(2);
      await browser.mouseDown(x, y);
      await browser.waitForFrames(2);
      await browser.mouseUp(x, y);
      await browser.waitForFrames(5);
    };
    assert.equal(await preference(browser, 'OwnedItems'), '');
    // The SHOP button, 95 and 60 in from the lower right corner.
    await click(at(540 - 95, 960 - 60));
    // Crimson (450), the second row: its button right of the row's middle.
    await click(at(270 + 145, 480 - (295 - 64 - 29)));
    await browser.waitFor('Module.ricochetGetPreference("OwnedItems") === "crimson"', {
      timeoutMs: 5000, what: 'Crimson bought through the shop',
    });
    assert.equal(await preference(browser, 'EquippedColour'), 'crimson');
    const boughtAt = await browser.evaluate('Date.now()');
    await browser.waitFor(`(${storedUpTo})().then((t) => t >= ${boughtAt - 1000})`, {
      timeoutMs: 10000, what: 'the purchase stored in IndexedDB',
    });

    await browser.reload();
    await waitForReady(browser);
    assert.equal(await preference(browser, 'OwnedItems'), 'crimson');
    assert.equal(await preference(browser, 'EquippedColour'), 'crimson');
    assert.equal(JSON.parse(await browser.evaluate('Module.ricochetState()')).errors, 0);
  });
} finally {
  await site.close();
}
console.log('passed: the shop in the page');
