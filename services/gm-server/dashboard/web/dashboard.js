// The studio's dashboard: reads /dashboard/api/ and draws its figures with Chart.js.
// One page, one section per hash (#overview, #funnel, #abtests, #player, #settings).
'use strict';

const api = {
  csrf: '',
  async call(method, path, body) {
    const headers = {};
    if (method !== 'GET') {
      headers['X-Dashboard-CSRF'] = this.csrf;
      headers['Content-Type'] = 'application/json';
    }
    const reply = await fetch('api/' + path, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      credentials: 'same-origin',
    });
    const data = await reply.json().catch(() => ({ error: `HTTP ${reply.status}` }));
    if (reply.status === 401) {
      showLogin();
      throw new Error(data.error || 'log in first');
    }
    if (!reply.ok) throw new Error(data.error || `HTTP ${reply.status}`);
    return data;
  },
  get(path) { return this.call('GET', path); },
};

const state = { game: 0, charts: {} };
const $ = (id) => document.getElementById(id);

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'text') node.textContent = value;
    else if (name.startsWith('on')) node.addEventListener(name.slice(2), value);
    else node.setAttribute(name, value);
  }
  for (const child of children) node.append(child);
  return node;
}

const number = (value, digits = 0) =>
  value === null || value === undefined ? '–' :
  Number(value).toLocaleString('en-GB', { maximumFractionDigits: digits, minimumFractionDigits: digits });
const percent = (value) => value === null || value === undefined ? '–' : `${(value * 100).toFixed(1)} %`;

function fillTable(table, columns, rows) {
  table.replaceChildren(
    element('thead', {}, element('tr', {}, ...columns.map((c) => element('th', { text: c.title })))),
    element('tbody', {}, ...rows.map((row) =>
      element('tr', {}, ...columns.map((c) => element('td', { text: c.format(row) }))))));
}

// One chart per canvas, replaced when its page is drawn again.
function chart(canvasId, config) {
  state.charts[canvasId]?.destroy();
  config.options = Object.assign({
    responsive: true,
    maintainAspectRatio: false,
    animation: false,
    interaction: { mode: 'index', intersect: false },
  }, config.options || {});
  state.charts[canvasId] = new Chart($(canvasId), config);
  return state.charts[canvasId];
}

const colours = ['#2f7ed8', '#f28f43', '#45a86b', '#c44e52', '#8172b2', '#937860'];

async function drawOverview() {
  const data = await api.get(`overview?game=${state.game}&days=14`);
  $('overview-cards').replaceChildren(...[
    ['Players', number(data.players)],
    ['Active today', number(data.activeToday)],
    ['Sessions', number(data.sessions)],
    ['Mean session', `${number(data.meanSessionSeconds, 1)} s`],
    ['Ad revenue', number(data.adRevenue, 2)],
    ['Payments', number(data.payments.count)],
  ].map(([title, value]) => element('div', { class: 'card' },
    element('span', { class: 'value', text: value }), element('span', { text: title }))));
  const days = data.days.map((d) => d.day);
  chart('chart-players', {
    type: 'line',
    data: {
      labels: days,
      datasets: [
        { label: 'new players', data: data.days.map((d) => d.newPlayers), borderColor: colours[0] },
        { label: 'daily active players', data: data.days.map((d) => d.activePlayers), borderColor: colours[1] },
      ],
    },
  });
  chart('chart-sessions', {
    type: 'line',
    data: {
      labels: days,
      datasets: [
        { label: 'sessions', data: data.days.map((d) => d.sessions), borderColor: colours[2], yAxisID: 'y' },
        { label: 'mean length (s)', data: data.days.map((d) => d.meanSessionSeconds), borderColor: colours[3], yAxisID: 'y1' },
      ],
    },
    options: { scales: { y: { position: 'left' }, y1: { position: 'right', grid: { drawOnChartArea: false } } } },
  });
  fillTable($('ads-table'), [
    { title: 'format', format: (r) => r.format || '(none)' },
    { title: 'impressions', format: (r) => number(r.impressions) },
    { title: 'revenue', format: (r) => number(r.revenue, 2) },
  ], data.ads);
  fillTable($('payments-table'), [
    { title: 'payments', format: (r) => number(r.count) },
    { title: 'paying players', format: (r) => number(r.players) },
    { title: 'amount', format: (r) => number(r.amount, 2) },
  ], [data.payments]);
}

function funnelColumns() {
  return [
    { title: 'level', format: (r) => r.step },
    { title: 'started', format: (r) => number(r.started) },
    { title: 'passed', format: (r) => number(r.passed) },
    { title: 'pass rate', format: (r) => percent(r.passRate) },
    { title: 'runs', format: (r) => number(r.runs) },
    { title: 'median s', format: (r) => number(r.medianSeconds) },
    { title: 'p90 s', format: (r) => number(r.p90Seconds) },
    { title: 'stopped here', format: (r) => number(r.stoppedHere) },
  ];
}

async function drawFunnel() {
  const data = await api.get(`funnel?game=${state.game}`);
  const labels = data.levels.map((l) => l.step);
  chart('chart-funnel', {
    type: 'bar',
    data: {
      labels,
      datasets: [
        { label: 'started', data: data.levels.map((l) => l.started), backgroundColor: colours[0] },
        { label: 'passed', data: data.levels.map((l) => l.passed), backgroundColor: colours[2] },
        { label: 'stopped coming back', data: data.levels.map((l) => l.stoppedHere), backgroundColor: colours[3] },
      ],
    },
  });
  chart('chart-times', {
    type: 'line',
    data: {
      labels,
      datasets: [
        { label: 'median', data: data.levels.map((l) => l.medianSeconds), borderColor: colours[1] },
        { label: 'p90', data: data.levels.map((l) => l.p90Seconds), borderColor: colours[4] },
      ],
    },
  });
  fillTable($('funnel-table'), funnelColumns(), data.levels);
}

async function drawAbTests() {
  const data = await api.get(`abtests?game=${state.game}`);
  const body = $('abtests-body');
  body.replaceChildren();
  if (data.tests.length === 0) body.append(element('p', { text: 'No A/B test has players yet.' }));
  for (const test of data.tests) {
    const canvasId = `chart-ab-${test.abTestId}`;
    const sessions = element('table');
    const section = element('div', { class: 'abtest' },
      element('h3', { text: `Test ${test.abTestId}` }),
      element('figure', { class: 'wide' },
        element('figcaption', { text: 'Pass rate per level, by group' }), element('canvas', { id: canvasId })),
      sessions);
    body.append(section);
    fillTable(sessions, [
      { title: 'group', format: (g) => String(g.group) },
      { title: 'players', format: (g) => number(g.players) },
      { title: 'sessions per player', format: (g) => number(g.sessionsPerPlayer, 2) },
      { title: 'mean session s', format: (g) => number(g.meanSessionSeconds, 1) },
      { title: 'furthest level passed (mean)', format: (g) => number(g.meanLevelsPassed, 2) },
    ], test.groups);
    const labels = [...new Set(test.groups.flatMap((g) => g.funnel.map((l) => l.step)))].sort();
    chart(canvasId, {
      type: 'bar',
      data: {
        labels,
        datasets: test.groups.map((g, i) => ({
          label: `group ${g.group}`,
          backgroundColor: colours[i % colours.length],
          data: labels.map((step) => g.funnel.find((l) => l.step === step)?.passRate ?? null),
        })),
      },
      options: { scales: { y: { min: 0, max: 1 } } },
    });
  }
}

async function lookUpPlayer(event) {
  event?.preventDefault();
  $('player-error').textContent = '';
  const key = $('player-key').value;
  const value = $('player-value').value.trim();
  if (!value) return;
  const body = $('player-body');
  try {
    const data = await api.get(`player?game=${state.game}&${key}=${encodeURIComponent(value)}`);
    body.replaceChildren(
      element('p', { text: `Player ${data.playerId}, device ${data.deviceId}, since ${data.createdAt}` +
                           (data.abTestGroup ? `, A/B group ${data.abTestGroup}` : '') }),
      element('button', { type: 'button', class: 'danger', text: 'Delete this player\'s data',
                          onclick: () => deletePlayer(data.playerId) }),
      element('h3', { text: 'Progress steps' }), table([
        { title: 'received', format: (r) => r.at },
        { title: 'step', format: (r) => r.step },
        { title: 'count', format: (r) => number(r.count) },
        { title: 'seconds', format: (r) => number(r.duration) },
        { title: 'status', format: (r) => r.status === 1 ? 'passed' : 'not passed' },
      ], data.steps),
      element('h3', { text: 'Sessions' }), table([
        { title: 'received', format: (r) => r.at },
        { title: 'seconds', format: (r) => number(r.duration) },
      ], data.sessions),
      element('h3', { text: 'Reports' }), table([
        { title: 'received', format: (r) => r.at },
        { title: 'kind', format: (r) => r.kind },
        { title: 'fields', format: (r) => r.fields.map(([n, v]) => `${n}=${v}`).join(' ') },
      ], data.reports));
  } catch (error) {
    body.replaceChildren();
    $('player-error').textContent = error.message;
  }
}

function table(columns, rows) {
  const node = element('table');
  fillTable(node, columns, rows);
  return node;
}

async function deletePlayer(playerId) {
  if (!confirm(`Delete every record of player ${playerId}? This cannot be undone.`)) return;
  try {
    const data = await api.call('DELETE', `player?game=${state.game}&playerId=${playerId}`);
    $('player-body').replaceChildren(element('p', { class: 'ok', text: 'Deleted: ' +
      Object.entries(data.deleted).map(([table, n]) => `${n} from ${table}`).join(', ') }));
  } catch (error) {
    $('player-error').textContent = error.message;
  }
}

// A form row per setting: a checkbox for a boolean, a number field for a number, else text.
function settingRow(name, value, removable) {
  const kind = typeof value === 'boolean' ? 'bool' : typeof value === 'number' ? 'number' : 'string';
  const input = kind === 'bool' ? element('input', { type: 'checkbox' }) :
                element('input', { type: kind === 'number' ? 'number' : 'text', step: 'any' });
  if (kind === 'bool') input.checked = value; else input.value = String(value);
  input.dataset.name = name;
  input.dataset.kind = kind;
  const row = element('tr', {}, element('td', { text: name }), element('td', {}, input));
  if (removable) row.append(element('td', {}, element('button', { type: 'button', text: 'remove',
                                                                  onclick: () => row.remove() })));
  return row;
}

function readRows(form) {
  const values = {};
  for (const input of form.querySelectorAll('input[data-name]')) {
    const { name, kind } = input.dataset;
    values[name] = kind === 'bool' ? input.checked : kind === 'number' ? Number(input.value) : input.value;
  }
  return values;
}

function settingsForm(title, section, values, open) {
  const rows = element('tbody', {}, ...Object.entries(values).map(([n, v]) => settingRow(n, v, open)));
  const form = element('form', { class: 'settings', 'data-section': section },
    element('h3', { text: title }), element('table', {}, rows));
  if (open) {
    const name = element('input', { placeholder: 'name' });
    const kind = element('select', {}, ...['string', 'number', 'bool'].map((k) => element('option', { text: k })));
    form.append(element('p', { class: 'inline' }, name, kind, element('button', {
      type: 'button', text: 'add',
      onclick: () => {
        if (!name.value) return;
        const initial = { string: '', number: 0, bool: false }[kind.value];
        rows.append(settingRow(name.value, initial, true));
        name.value = '';
      },
    })));
  }
  form.append(element('button', { type: 'submit', text: `Save ${title.toLowerCase()}` }));
  form.addEventListener('submit', (event) => saveSettings(event, form));
  return form;
}

async function drawSettings() {
  const data = await api.get('settings');
  state.settingsVersion = data.version;
  const abTest = data.abTest || { abTestId: 0, groups: 0 };
  $('settings-body').replaceChildren(
    settingsForm('Game settings', 'gameSettings', data.gameSettings, true),
    settingsForm('Remote settings', 'remoteSettings', data.remoteSettings, true),
    settingsForm('A/B test', 'abTest', abTest, false),
    settingsForm('Quality', 'qualitySetting',
                 { qualitySetting: data.qualitySetting ?? 0 }, false));
  const changes = await api.get('changes');
  fillTable($('changes-table'), [
    { title: 'time', format: (c) => c.at },
    { title: 'setting', format: (c) => c.section },
    { title: 'before', format: (c) => JSON.stringify(c.before) },
    { title: 'after', format: (c) => JSON.stringify(c.after) },
  ], changes.changes);
}

async function saveSettings(event, form) {
  event.preventDefault();
  $('settings-error').textContent = '';
  $('settings-ok').textContent = '';
  const section = form.dataset.section;
  let value = readRows(form);
  if (section === 'qualitySetting') value = value.qualitySetting;
  try {
    await api.call('POST', 'settings', { version: state.settingsVersion, [section]: value });
    await drawSettings();
    $('settings-ok').textContent = 'Saved.';
  } catch (error) {
    $('settings-error').textContent = error.message;
  }
}

const pages = { overview: drawOverview, funnel: drawFunnel, abtests: drawAbTests,
                player: async () => {}, settings: drawSettings };

async function showPage() {
  const name = location.hash.slice(1) in pages ? location.hash.slice(1) : 'overview';
  for (const section of document.querySelectorAll('.page')) section.hidden = section.id !== name;
  for (const link of document.querySelectorAll('#tabs a'))
    link.classList.toggle('current', link.getAttribute('href') === `#${name}`);
  document.body.dataset.page = name;
  delete document.body.dataset.drawn;
  try {
    await pages[name]();
    document.body.dataset.drawn = name;
  } catch (error) {
    document.body.dataset.error = error.message;
  }
}

function showLogin() {
  $('login').hidden = false;
  for (const id of ['tabs', 'game-choice', 'logout']) $(id).hidden = true;
  for (const section of document.querySelectorAll('.page')) section.hidden = true;
}

async function start() {
  try {
    const session = await api.get('session');
    if (!session.authorized) {
      showLogin();
      return;
    }
    api.csrf = session.csrf;
    $('login').hidden = true;
    for (const id of ['tabs', 'game-choice']) $(id).hidden = false;
    $('logout').hidden = !session.loggedIn;
    $('game').replaceChildren(...session.games.map((g) => element('option', { value: g, text: String(g) })));
    state.game = session.games[0];
    await showPage();
  } catch {
    showLogin();
  }
}

$('login-form').addEventListener('submit', async (event) => {
  event.preventDefault();
  $('login-error').textContent = '';
  const reply = await fetch('api/login', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Dashboard-CSRF': 'login' },
    body: JSON.stringify({ token: $('token').value }),
    credentials: 'same-origin',
  });
  $('token').value = '';
  if (reply.ok) start();
  else $('login-error').textContent = (await reply.json().catch(() => ({}))).error || 'refused';
});
$('logout').addEventListener('click', async () => {
  await api.call('POST', 'logout', {}).catch(() => {});
  showLogin();
});
$('game').addEventListener('change', () => { state.game = Number($('game').value); showPage(); });
$('player-form').addEventListener('submit', lookUpPlayer);
window.addEventListener('hashchange', showPage);
start();
