// The GM service's dashboard in headless Chromium, against the service started as
// services/gm-server/run starts it: four players seeded through the protocol (a funnel of
// three levels over the two A/B groups of the default config), then the page is logged in
// with the token the service's folder holds, draws its charts (pixels of the bars' colour on
// the canvas), shows the seeded numbers, and a remote setting edited in its form reaches the
// next initialize. The API refuses a request without the credential.
//   node Dashboard.test.mjs <native build with gm-server>
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { withBrowser } from '../support/Browser.mjs';
import { startService } from '../support/GmService.mjs';

const [serverBuild] = process.argv.slice(2);
if (!serverBuild) {
  console.error('usage: node Dashboard.test.mjs <build folder of gm-server>');
  process.exit(2);
}


// One HTTPS exchange with the service, trusting its local CA: { status, body }. Each on a
// connection of its own: the service closes a connection idle for a few seconds, and one
// kept by node's agent could be reused just as it closes.
function exchange(port, ca, method, path, { form, headers = {} } = {}) {
  const body = form ? new URLSearchParams(form).toString() : undefined;
  return new Promise((resolve, reject) => {
    const req = request({
      host: '127.0.0.1', port, path, method, ca, agent: false,
      headers: body ? { 'Content-Type': 'application/x-www-form-urlencoded', ...headers } : headers,
    }, (reply) => {
      let text = '';
      reply.on('data', (chunk) => { text += chunk; });
      reply.on('end', () => resolve({ status: reply.statusCode, body: text }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

const scratch = mkdtempSync(join(tmpdir(), 'ricochet-dashboard-'));
let service;
try {
  service = startService(serverBuild, { GM_SERVER_HOME: scratch });
  const port = await service.port;
  const ca = readFileSync(join(scratch, 'tls', 'ca.pem'));
  const game = JSON.parse(readFileSync(join(scratch, 'config.json'), 'utf8')).games[0];
  const token = readFileSync(join(scratch, 'dashboard-token'), 'utf8').trim();
  const envelope = { clientApiVersion: '1.1', secretKey: game.secretKey, gameId: String(game.gameId) };
  const gm = async (endpoint, fields) => {
    const reply = await exchange(port, ca, 'POST', `/gm/${endpoint}`, { form: { ...envelope, ...fields } });
    assert.equal(reply.status, 200, `${endpoint}: ${reply.body}`);
    const parsed = JSON.parse(reply.body);
    assert.equal(parsed.ServerReturnCode, 0, `${endpoint}: ${reply.body}`);
    return parsed;
  };

  // Level 1: four start, three pass; level 2: two start, one passes; level 3: one starts.
  // Each player's outcome of levels 1, 2, 3... in turn (1 passed, 0 not).
  const outcomesOfPlayers = [[1, 1, 0], [1, 0], [1], [0]];
  for (const [i, outcomes] of outcomesOfPlayers.entries()) {
    const { playerId } = await gm('initialize', { deviceId: `dashboard-device-${i}` });
    const steps = outcomes.map((status, k) =>
      ({ stepName: `L00${k + 1}`, stepCount: 1, stepDuration: 10 * (k + 1), status }));
    await gm('updatePlayerProgress', { playerId: String(playerId), progress: JSON.stringify(steps) });
    await gm('updateSession', { playerId: String(playerId), duration: '60', impressionData: '{"impressionDataList":[]}' });
  }

  const refused = await exchange(port, ca, 'GET', '/dashboard/api/funnel');
  assert.equal(refused.status, 401, `the API without the credential: ${refused.body}`);

  await withBrowser({ width: 1200, height: 900, timeoutMs: 60000 }, async (browser) => {
    await browser.open(`https://127.0.0.1:${port}/dashboard/`);
    await browser.waitFor('!document.getElementById("login").hidden', { what: 'the login form' });
    await browser.evaluate((t) => {
      document.getElementById('token').value = t;
      document.getElementById('login-form').requestSubmit();
    }, token);
    await browser.waitFor('document.body.dataset.drawn === "overview"', { what: 'the overview page' });
    const players = await browser.evaluate(
      () => document.querySelector('#overview-cards .card .value').textContent);
    assert.equal(players, '4');

    await browser.evaluate(() => { location.hash = '#funnel'; });
    await browser.waitFor('document.body.dataset.drawn === "funnel"', { what: 'the funnel page' });
    const table = await browser.evaluate(() => [...document.querySelectorAll('#funnel-table tbody tr')]
      .map((row) => [...row.cells].slice(0, 4).map((cell) => cell.textContent)));
    assert.deepEqual(table, [
      ['L001', '4', '3', '75.0 %'],
      ['L002', '2', '1', '50.0 %'],
      ['L003', '1', '0', '0.0 %'],
    ]);
    // The bars are drawn: pixels of the "started" colour (#2f7ed8) on the funnel's canvas.
    const barPixels = await browser.evaluate(() => {
      const canvas = document.getElementById('chart-funnel');
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      let count = 0;
      for (let i = 0; i < data.length; i += 4)
        if (Math.abs(data[i] - 47) < 12 && Math.abs(data[i + 1] - 126) < 12 && Math.abs(data[i + 2] - 216) < 12) count++;
      return count;
    });
    assert.ok(barPixels > 500, `the funnel's bars are drawn (${barPixels} pixels of their colour)`);

    // A remote setting edited in its form reaches the next initialize.
    await browser.evaluate(() => { location.hash = '#settings'; });
    await browser.waitFor('document.body.dataset.drawn === "settings"', { what: 'the settings page' });
    await browser.evaluate(() => {
      const input = document.querySelector('form[data-section="remoteSettings"] input[data-name="idfaAuthorizationInterval"]');
      input.value = '7';
      input.form.requestSubmit();
    });
    await browser.waitFor('document.getElementById("settings-ok").textContent === "Saved."', {
      what: 'the saved setting', timeoutMs: 10000,
    });
    const changes = await browser.evaluate(
      () => document.querySelector('#changes-table tbody tr td:nth-child(2)').textContent);
    assert.equal(changes, 'remoteSettings');
  });

  const { settings } = await gm('initialize', { deviceId: 'dashboard-device-after' });
  assert.equal(JSON.parse(settings).idfaAuthorizationInterval, 7, 'the edited setting at initialize');
} finally {
  if (service) service.child.kill();
  rmSync(scratch, { recursive: true, force: true });
}
console.log('passed: the dashboard draws the seeded funnel and edits a remote setting');
