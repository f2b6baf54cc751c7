// The browser harness itself, on a small page served from loopback: screenshots decode to the
// exact pixels drawn, mouse and touch reach the page, IndexedDB survives a reload, the page's
// exceptions and errors are caught, time limits hold, and closing stops Chromium.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { createServer } from 'node:http';

import { Browser, countDifferingPixels, motionMask, pixelAt } from './Browser.mjs';

const WIDTH = 200;
const HEIGHT = 150;

// A gradient over the whole page (every pixel a different colour, so the PNG encoder uses
// its row filters); pointer events paint 10x10 squares and are counted.
const PAGE = `<!doctype html><meta charset="utf-8">
<body style="margin:0;overflow:hidden"><canvas id="c" width="${WIDTH}" height="${HEIGHT}"></canvas>
<script>
const canvas = document.getElementById('c');
const g = canvas.getContext('2d');
const picture = g.createImageData(${WIDTH}, ${HEIGHT});
for (let y = 0; y < ${HEIGHT}; ++y)
  for (let x = 0; x < ${WIDTH}; ++x)
    picture.data.set([x, y, (x * 7 + y * 3) & 255, 255], (y * ${WIDTH} + x) * 4);
g.putImageData(picture, 0, 0);
window.seen = { down: 0, moves: 0, up: 0, touches: 0, last: null };
const paint = (x, y, colour) => { g.fillStyle = colour; g.fillRect(x - 5, y - 5, 10, 10); };
canvas.addEventListener('mousedown', (e) => { ++seen.down; paint(e.offsetX, e.offsetY, '#fff'); });
canvas.addEventListener('mousemove', (e) => {
  if (e.buttons !== 1) return;
  ++seen.moves; seen.last = [e.offsetX, e.offsetY]; paint(e.offsetX, e.offsetY, '#fff');
});
canvas.addEventListener('mouseup', () => ++seen.up);
canvas.addEventListener('touchmove', (e) => {
  ++seen.touches; paint(e.touches[0].clientX, e.touches[0].clientY, '#000');
});
window.remember = (value) => new Promise((resolve, reject) => {
  const open = indexedDB.open('harness', 1);
  open.onupgradeneeded = () => open.result.createObjectStore('kv');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    const store = db.transaction('kv', 'readwrite').objectStore('kv');
    const request = value === undefined ? store.get('k') : store.put(value, 'k');
    request.onsuccess = () => resolve(value === undefined ? request.result ?? null : value);
    request.onerror = () => reject(request.error);
  };
});
</script>`;

const server = createServer((req, res) => {
  if (req.url === '/') res.writeHead(200, { 'Content-Type': 'text/html' }).end(PAGE);
  else if (req.url === '/never') {}  // accepted, never answered
  else res.writeHead(404).end();
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await Browser.launch({ width: WIDTH, height: HEIGHT, timeoutMs: 15000 });
try {
  await browser.open(`${origin}/`);

  const before = await browser.screenshot();
  assert.equal(before.width, WIDTH);
  assert.equal(before.height, HEIGHT);
  let wrong = 0;
  for (let y = 0; y < HEIGHT; ++y)
    for (let x = 0; x < WIDTH; ++x) {
      const want = [x, y, (x * 7 + y * 3) & 255, 255];
      if (pixelAt(before, x, y).some((v, i) => v !== want[i])) ++wrong;
    }
  assert.equal(wrong, 0, 'pixels decoded differently from the gradient drawn');

  await browser.drag({ x: 20, y: 20 }, { x: 120, y: 20 }, { steps: 5 });
  const mouse = await browser.evaluate('seen');
  assert.deepEqual({ down: mouse.down, moves: mouse.moves, up: mouse.up, last: mouse.last },
                   { down: 1, moves: 5, up: 1, last: [120, 20] });
  const dragged = await browser.screenshot();
  // A white square at the press and at each of the five moves: at most 10 x 110 pixels.
  const changed = countDifferingPixels(before, dragged);
  assert.ok(changed > 300 && changed <= 1100, `${changed} pixels changed by the drag`);
  assert.deepEqual(pixelAt(dragged, 60, 20), [255, 255, 255, 255]);
  assert.equal(countDifferingPixels(dragged, dragged), 0);
  // A mask of what changed (widened by 2 pixels) hides exactly that change and no other.
  const stroke = motionMask([before, dragged], 0, 2);
  assert.equal(countDifferingPixels(before, dragged, 0, stroke), 0);
  assert.ok(stroke.reduce((n, v) => n + v, 0) > changed);

  await browser.touchDrag({ x: 20, y: 100 }, { x: 80, y: 100 }, { steps: 3 });
  assert.equal(await browser.evaluate('seen.touches'), 3);
  const touched = await browser.screenshot();
  assert.deepEqual(pixelAt(touched, 80, 100), [0, 0, 0, 255]);
  assert.ok(countDifferingPixels(dragged, touched, 0, stroke) > 100);

  // Functions with arguments; promises awaited; the page's exception comes back as an error.
  assert.equal(await browser.evaluate((a, b) => new Promise((r) => setTimeout(r, 10, a * b)), 6, 7),
               42);
  await assert.rejects(browser.evaluate('missingName.property'), /missingName is not defined/);

  // IndexedDB survives a reload of the same profile.
  assert.equal(await browser.evaluate('remember("kept")'), 'kept');
  await browser.reload();
  assert.equal(await browser.evaluate('seen.down'), 0, 'the page was not reloaded');
  assert.equal(await browser.evaluate('remember()'), 'kept');

  const started = Date.now();
  await assert.rejects(browser.waitFor('window.never', { timeoutMs: 300, what: 'the sky' }),
                       /the sky did not become true within 300 ms/);
  assert.ok(Date.now() - started < 3000);

  // Uncaught exceptions and console errors are reported; expected ones can be allowed.
  await browser.evaluate('console.error("expected trouble"); setTimeout(() => { throw new ' +
                         'Error("thrown later"); }); 0');
  await browser.waitForFrames(2);
  const problems = browser.problems([/expected trouble/]);
  assert.equal(problems.length, 1, problems.join('\n'));
  assert.match(problems[0], /^uncaught: Error: thrown later/);
  assert.equal(browser.problems().length, 2);
  await assert.rejects(browser.waitFor('false', { timeoutMs: 5000 }), /thrown later/);

  await assert.rejects(browser.open(`${origin}/never`, { timeoutMs: 1000 }),
                       /did not finish loading within 1000 ms/);

  // A crashed page fails what waits for it at once, not at the time limits (the exception
  // seen above is forgotten first, so that only the crash can end the wait).
  await browser.open(`${origin}/`);
  browser.exceptions.length = 0;
  const crashedAt = Date.now();
  browser.send('Page.crash').catch(() => {});
  await assert.rejects(browser.waitFor('false', { timeoutMs: 10000 }), /the page crashed/);
  await assert.rejects(browser.evaluate('1'), /the page has crashed/);
  assert.ok(Date.now() - crashedAt < 5000);
  assert.ok(browser.exceptions.includes('the page crashed'));
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
}

// Closed: Chromium is gone and its profile removed.
assert.throws(() => process.kill(browser.pid, 0), { code: 'ESRCH' });
assert.equal(existsSync(browser.profileDir), false);

await assert.rejects(Browser.launch({ chromium: '/nonexistent/chromium' }),
                     /Chromium not found at \/nonexistent\/chromium/);
console.log('passed: the browser harness');
