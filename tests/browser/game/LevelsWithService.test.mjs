// The game's page served by the reference GM service itself, as scripts/play-web serves it, in
// headless Chromium: the game's first call to the service is answered from the page (HTTPS,
// same origin), a straight shot wins level 1, CLAIM brings level 2, and after the tab is hidden
// and the page reloaded it is back at level 2 as the same GM player (both kept in IndexedDB).
//   node LevelsWithService.test.mjs <build-web>/app/web <native build with gm-server>
import assert from 'node:assert/strict';
import { withBrowser } from '../support/Browser.mjs';
import { gameState as state, waitForReady } from '../support/GamePage.mjs';
import { servePage } from '../support/GmService.mjs';
import { storedUpTo } from '../support/StoredData.mjs';

const [pageDir, serverBuild] = process.argv.slice(2);
if (!pageDir || !serverBuild) {
  console.error('usage: node LevelsWithService.test.mjs <page folder> <build folder of gm-server>');
  process.exit(2);
}


// The picture's mean brightness, 0 to 1.
const brightness = (shot) => {
  let sum = 0;
  for (let i = 0; i < shot.rgba.length; i += 4) sum += shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2];
  return sum / ((shot.rgba.length / 4) * 3 * 255);
};

const site = await servePage(pageDir, serverBuild, 'ricochet-levels-');
try {
  await withBrowser({ width: 540, height: 960, timeoutMs: 60000 }, async (browser) => {
    await browser.open(`https://127.0.0.1:${site.port}/`);
    await waitForReady(browser);
    await browser.waitFor('JSON.parse(Module.ricochetState()).gmPlayerId > 0', {
      timeoutMs: 30000, what: "the GM service's answer to the game's first call",
    });
    const player = (await state(browser)).gmPlayerId;
    assert.equal((await state(browser)).level, 1);

    // Level 1 has one enemy straight ahead: a finger pulls straight back and lets go (the
    // other page test aims with the mouse).
    await browser.waitForFrames(90);
    const level = await browser.screenshot();
    await browser.touchDrag({ x: 270, y: 700 }, { x: 270, y: 620 }, { steps: 6 });
    await browser.waitFor('JSON.parse(Module.ricochetState()).bulletsFired === 1', {
      timeoutMs: 5000, what: 'the shot',
    });

    // The won level's panel darkens the picture; once it has come in, CLAIM (the green
    // button below the reward) brings the next level.
    // Generous: with every other test running beside it, the page may draw a few frames a
    // second.
    const deadline = Date.now() + 120000;
    while (brightness(await browser.screenshot()) > brightness(level) * 0.6) {
      assert.ok(Date.now() < deadline,
                `the LEVEL COMPLETE panel never covered the level (${await browser.evaluate('Module.ricochetState()')})`);
      await browser.waitForFrames(10);
    }
    await browser.waitForFrames(60);
    await browser.mouseMove(270, 680);
    await browser.mouseDown(270, 680);
    await browser.waitForFrames(2);
    await browser.mouseUp(270, 680);
    await browser.waitFor('JSON.parse(Module.ricochetState()).level === 2', {
      timeoutMs: 20000, what: 'level 2 after CLAIM',
    });

    // Hidden, the page pauses the game, which saves the player's values, and the page copies
    // them to IndexedDB (what the page's visibility handler does, called as it calls it); the
    // level and the GM player then come back after a reload.
    const hiddenAt = await browser.evaluate(() => {
      const now = Date.now();
      _ricochet_page_visible(0);
      return now;
    });
    await browser.waitFor(`(${storedUpTo})().then((t) => t >= ${hiddenAt})`, {
      timeoutMs: 10000, what: "the player's values stored in IndexedDB",
    });
    await browser.reload();
    await waitForReady(browser);
    const back = await state(browser);
    assert.equal(back.level, 2);
    await browser.waitFor('JSON.parse(Module.ricochetState()).gmPlayerId > 0', {
      timeoutMs: 30000, what: 'the GM player after the reload',
    });
    assert.equal((await state(browser)).gmPlayerId, player, 'the same GM player after the reload');
    assert.equal((await state(browser)).errors, 0, 'errors logged by the game');
  });
} finally {
  site.close();
}
console.log('passed: two levels against the GM service, kept across a reload');
