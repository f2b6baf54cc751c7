// The game's page served by the reference GM service, on a first visit that draws slowly: live
// tune's quick tune (two seconds of frame rate from the service's first answer, as the level
// starts) then lowers the resolution. A drag begun as soon as the character can aim and held
// across that change turns the aim on rightwards by the same angle for the same movement (0.2
// degrees per unit of the 540x960 layout, here one CSS pixel). The player's disc is drawn in
// one colour at the lower resolution (no wedges of the floor showing through it).
//   node AimAcrossResolution.test.mjs <build-web>/app/web <native build with gm-server>
import assert from 'node:assert/strict';
import { pixelAt, withBrowser } from '../support/Browser.mjs';
import { gameState as state } from '../support/GamePage.mjs';
import { servePage } from '../support/GmService.mjs';

const [pageDir, serverBuild] = process.argv.slice(2);
if (!pageDir || !serverBuild) {
  console.error('usage: node AimAcrossResolution.test.mjs <page folder> <build folder of gm-server>');
  process.exit(2);
}


// The player's disc on level 1, just below the feet (its near half): the share of the patch
// that is the disc's blue, and the share of those pixels off the disc's median colour (the
// floor's wedges are a second colour over a third of it).
async function discColours(browser) {
  const shot = await browser.screenshot();
  const disc = [];
  let all = 0;
  for (let y = Math.round(shot.height * 0.655); y < shot.height * 0.672; ++y) {
    for (let x = Math.round(shot.width * 0.465); x < shot.width * 0.535; ++x) {
      ++all;
      const p = pixelAt(shot, x, y);
      if (p[2] >= p[0] + 60) disc.push(p);
    }
  }
  const median = [0, 1, 2].map((c) => disc.map((p) => p[c]).sort((a, b) => a - b)[disc.length >> 1]);
  const off = disc.filter((p) => [0, 1, 2].some((c) => Math.abs(p[c] - median[c]) > 12));
  return { share: disc.length / all, offShare: off.length / Math.max(1, disc.length), median };
}

function expectOneColour(disc, when) {
  assert.ok(disc.share > 0.9, `the disc covers the patch ${when} (${JSON.stringify(disc)})`);
  assert.ok(disc.offShare < 0.05, `the disc is one colour ${when} (${JSON.stringify(disc)})`);
}

const from = { x: 270, y: 700 };

// One first visit in a fresh browser: a press once the character can aim, a move past the drag
// threshold (the turn is measured from there), moves rightwards a frame apart until the
// resolution has changed and 30 pixels more. Null when the change came before the drag did.
async function dragAcrossTheChange(browser) {
  // A slow device: the page's thread busy most of each frame, so that the quick tune's sample
  // asks for a lower quality.
  await browser.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `setInterval(() => { for (const until = performance.now() + 40;
                                      performance.now() < until;); }, 0);`,
  });
  await browser.open(`https://127.0.0.1:${site.port}/`);
  await browser.waitFor('JSON.parse(Module.ricochetState()).canAim', {
    timeoutMs: 60000, intervalMs: 10, what: 'the character ready to aim',
  });
  await browser.mouseMove(from.x, from.y);
  await browser.mouseDown(from.x, from.y);
  await browser.mouseMove(from.x + 10, from.y);
  await browser.waitForFrames(2);
  const pressed = await state(browser);
  if (pressed.screen[0] !== 540) return null;
  let dx = 10, changedAt = null, last = pressed;
  for (const deadline = Date.now() + 20000; changedAt === null || dx < changedAt + 30;) {
    assert.ok(Date.now() < deadline, `no lower resolution came (${JSON.stringify(last)})`);
    // Still until the change once well under way, so that the drag stays on the screen.
    if (changedAt !== null || dx < 100) dx += 5;
    await browser.mouseMove(from.x + dx, from.y);
    await browser.waitForFrames(1);
    last = await state(browser);
    if (changedAt === null && last.screen[0] < 540) changedAt = dx;
  }
  await browser.waitForFrames(2);
  const end = await state(browser);
  await browser.mouseUp(from.x + dx, from.y);
  await browser.waitFor('JSON.parse(Module.ricochetState()).bulletsFired === 1', {
    timeoutMs: 5000, what: 'the shot',
  });
  return { pressed, end, moved: dx - 10, changedAt };
}

const site = await servePage(pageDir, serverBuild, 'ricochet-aim-');
let turns = '';
try {
  let drag = null;
  for (let visit = 0; visit < 3 && !drag; ++visit) {
    await withBrowser({ width: 540, height: 960, timeoutMs: 60000 }, async (browser) => {
      drag = await dragAcrossTheChange(browser);
      if (!drag) return;
      await browser.waitForFrames(20);
      expectOneColour(await discColours(browser), `at ${drag.end.screen.join('x')}`);
      assert.equal((await state(browser)).errors, 0, 'errors logged by the game');
    });
  }
  assert.ok(drag, 'on three visits the resolution changed before the character could aim');
  // A pixel of the 540x960 page is a unit of the layout: 0.2 degrees.
  const turned = drag.end.aim - drag.pressed.aim;
  turns = `${turned.toFixed(2)} degrees for ${drag.moved} pixels, changing from ` +
          `${drag.pressed.screen.join('x')} to ${drag.end.screen.join('x')} after ${drag.changedAt - 10}`;
  assert.ok(Math.abs(turned - 0.2 * drag.moved) < 1.5, turns);
} finally {
  site.close();
}
console.log(`passed: a drag across the resolution change turns the aim on the same way (${turns})`);
