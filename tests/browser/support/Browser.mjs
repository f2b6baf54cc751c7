// Drives Debian's headless Chromium from node for the browser build's tests, through the
// DevTools protocol over a pipe (--remote-debugging-pipe: JSON messages ended by a NUL byte,
// fd 3 to Chromium, fd 4 from it). No npm package is needed.
//
//   import { withBrowser } from '../support/Browser.mjs';
//   await withBrowser({ width: 480, height: 800, allow: [/net::ERR_/] }, async (browser) => {
//     await browser.open('http://127.0.0.1:8080/');          // waits for the load event
//     await browser.waitFor('Module.ricochetReady === true', { timeoutMs: 20000 });
//     const state = JSON.parse(await browser.evaluate('Module.ricochetState()'));
//     const before = await browser.screenshot();               // { width, height, rgba, png }
//     await browser.drag({ x: 240, y: 600 }, { x: 240, y: 400 });
//     const after = await browser.screenshot();
//     countDifferingPixels(before, after, 8);                  // Png.mjs's, re-exported
//     await browser.reload();                                  // same profile: IndexedDB kept
//   });
//
// withBrowser(options, fn) starts Chromium, runs fn(browser), then fails when the page threw
// an uncaught exception or logged an error that no pattern in options.allow matches, and
// always stops Chromium and removes its temporary profile. Browser.launch(options) and
// browser.close() do the same by hand.
//
// Options: width, height (the page's viewport, CSS pixels; 800x600), timeoutMs (limit of a
// single protocol command and of a page load; 30 s), allow (RegExps of expected error
// messages), chromium (the program; else $RICOCHET_CHROMIUM, else Debian's), args (more
// command-line flags), verbose (echo the page's console as it comes).
//
// A browser offers:
//   open(url), reload()                    load and wait for the load event
//   evaluate(expression | fn, ...args)     the value (promises awaited), or throws the
//                                          page's exception
//   waitFor(expression | fn, { timeoutMs, intervalMs, what })
//                                          polls until truthy; throws naming `what` (or the
//                                          expression) and the last value after timeoutMs,
//                                          and at once when the page has thrown
//   waitForFrames(n)                       n animation frames of the page
//   mouseDown(x, y), mouseMove(x, y), mouseUp(x, y), drag(from, to, { steps })
//   touchStart(x, y), touchMove(x, y), touchEnd(), touchDrag(from, to, { steps })
//                                          CSS pixels of the viewport; a drag presses, moves
//                                          in even steps a frame apart, and releases
//   screenshot()                           { width, height, rgba, png } of the viewport
//   messages                               [{ type, text }] console and browser log so far
//   exceptions                             [text] uncaught exceptions (and crashes) so far;
//                                          after a crash every page command fails at once
//   problems(allow)                        the exceptions and unexpected errors, as texts
//   send(method, params)                   any other DevTools command, on the page
//   close()                                stops Chromium (killed if it does not quit) and
//                                          removes the profile
//   pid, profileDir                        Chromium's process and its temporary profile
//
// Png.mjs has the picture helpers (pixelAt, countDifferingPixels with an ignore mask,
// motionMask for what moves by itself); StaticServer.mjs serves a folder on loopback.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { decodePng } from './Png.mjs';

export { countDifferingPixels, decodePng, motionMask, pixelAt } from './Png.mjs';

// Debian's /usr/bin/chromium is a shell script that adds flags and extensions; the program
// itself is started directly so that only the flags below apply.
const CHROMIUM_CANDIDATES = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'];

function findChromium(explicit) {
  const wanted = explicit || process.env.RICOCHET_CHROMIUM;
  if (wanted) {
    if (!existsSync(wanted)) throw new Error(`Chromium not found at ${wanted}`);
    return wanted;
  }
  const found = CHROMIUM_CANDIDATES.find((path) => existsSync(path));
  if (!found)
    throw new Error(`Chromium is not installed (looked for ${CHROMIUM_CANDIDATES.join(', ')}); ` +
                    'scripts/setup-web installs it');
  return found;
}

function chromiumFlags(profileDir, width, height) {
  return [
    '--headless=new',
    '--no-sandbox',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--ignore-certificate-errors',
    `--user-data-dir=${profileDir}`,
    `--window-size=${width},${height}`,
    '--remote-debugging-pipe',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-extensions',
    '--disable-dev-shm-usage',
    // Tests talk to loopback only: no background traffic, no proxy, and no name resolves.
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-domain-reliability',
    '--disable-client-side-phishing-detection',
    '--no-pings',
    '--no-proxy-server',
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1',
    'about:blank',
  ];
}

function describe(remoteObject) {
  if (!remoteObject) return '';
  if ('value' in remoteObject) {
    return typeof remoteObject.value === 'string' ? remoteObject.value
                                                  : JSON.stringify(remoteObject.value);
  }
  return remoteObject.unserializableValue ?? remoteObject.description ?? remoteObject.type;
}

function exceptionText(details) {
  const thrown = details.exception ? describe(details.exception) : details.text;
  const where = details.url ? ` (${details.url}:${details.lineNumber + 1})` : '';
  return `${thrown}${where}`;
}

function asExpression(code, args) {
  return typeof code === 'function' ? `(${code})(...${JSON.stringify(args)})` : code;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Browser {
  static async launch(options = {}) {
    const browser = new Browser(options);
    try {
      await browser._start();
    } catch (error) {
      await browser.close();
      throw error;
    }
    return browser;
  }

  constructor(options) {
    this.width = options.width ?? 800;
    this.height = options.height ?? 600;
    this.timeoutMs = options.timeoutMs ?? 30000;
    this.verbose = options.verbose ?? false;
    this.messages = [];
    this.exceptions = [];
    this._program = findChromium(options.chromium);
    this._extraArgs = options.args ?? [];
    this._nextId = 1;
    this._pending = new Map();
    this._waiters = [];
    this._received = Buffer.alloc(0);
    this._stderr = '';
    this._exited = null;
    this._sessionId = null;
    this._touchEnabled = false;
    this._mouseButtons = 0;
    this._crashed = false;
  }

  async _start() {
    this.profileDir = mkdtempSync(join(tmpdir(), 'ricochet-chromium-'));
    const args = [...chromiumFlags(this.profileDir, this.width, this.height), ...this._extraArgs];
    this._child = spawn(this._program, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    this.pid = this._child.pid;
    this._killOnExit = () => this._kill();
    process.on('exit', this._killOnExit);

    const spawned = new Promise((resolve, reject) => {
      this._child.once('spawn', resolve);
      this._child.once('error', (error) =>
        reject(new Error(`could not start Chromium (${this._program}): ${error.message}`)));
    });
    this._child.on('exit', (code, signal) => {
      this._exited = { code, signal };
      const why = new Error(`Chromium exited (code ${code}, signal ${signal}) ` +
                            `while a command was pending; its last output:\n${this._stderrTail()}`);
      for (const { reject, timer } of this._pending.values()) {
        clearTimeout(timer);
        reject(why);
      }
      this._pending.clear();
      for (const waiter of this._waiters) {
        clearTimeout(waiter.timer);
        waiter.reject(why);
      }
      this._waiters = [];
    });
    this._child.stderr.on('data', (chunk) => {
      this._stderr = (this._stderr + chunk.toString()).slice(-4000);
    });
    this._child.stdio[4].on('data', (chunk) => this._onData(chunk));
    this._child.stdio[3].on('error', () => {});  // a write after Chromium died: reported by exit
    await spawned;

    const { targetId } = await this._browserCommand('Target.createTarget', { url: 'about:blank' });
    ({ sessionId: this._sessionId } =
         await this._browserCommand('Target.attachToTarget', { targetId, flatten: true }));
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Log.enable');
    await this.send('Emulation.setDeviceMetricsOverride',
                    { width: this.width, height: this.height, deviceScaleFactor: 1, mobile: false });
  }

  _stderrTail() {
    return this._stderr.trim() || '(nothing)';
  }

  _onData(chunk) {
    this._received = Buffer.concat([this._received, chunk]);
    for (let end = this._received.indexOf(0); end >= 0; end = this._received.indexOf(0)) {
      const text = this._received.subarray(0, end).toString('utf8');
      this._received = this._received.subarray(end + 1);
      this._onMessage(JSON.parse(text));
    }
  }

  _onMessage(message) {
    if (message.id !== undefined) {
      const pending = this._pending.get(message.id);
      if (!pending) return;
      this._pending.delete(message.id);
      clearTimeout(pending.timer);
      if (message.error)
        pending.reject(new Error(`${pending.method} failed: ${message.error.message}`));
      else
        pending.resolve(message.result);
      return;
    }
    if (message.sessionId !== this._sessionId) return;
    const { method, params } = message;
    if (method === 'Runtime.consoleAPICalled') {
      this._record(params.type, params.args.map(describe).join(' '));
    } else if (method === 'Log.entryAdded') {
      const { level, source, text, url } = params.entry;
      this._record(level, `[${source}] ${text}${url ? ` (${url})` : ''}`);
    } else if (method === 'Runtime.exceptionThrown') {
      const text = exceptionText(params.exceptionDetails);
      this.exceptions.push(text);
      if (this.verbose) console.log(`[page exception] ${text}`);
    } else if (method === 'Inspector.targetCrashed') {
      this.exceptions.push('the page crashed');
      this._crashed = true;
      // A crashed page answers nothing more: what waits for it fails now, not at its limit.
      for (const [id, pending] of this._pending) {
        if (pending.sessionId !== this._sessionId) continue;
        this._pending.delete(id);
        clearTimeout(pending.timer);
        pending.reject(new Error(`the page crashed during ${pending.method}`));
      }
    }
    for (const waiter of this._waiters.filter((w) => w.method === method)) {
      this._waiters.splice(this._waiters.indexOf(waiter), 1);
      clearTimeout(waiter.timer);
      waiter.resolve(params);
    }
  }

  _record(type, text) {
    this.messages.push({ type, text });
    if (this.verbose) console.log(`[page ${type}] ${text}`);
  }

  _command(method, params, sessionId) {
    if (this._exited)
      return Promise.reject(new Error(`Chromium has exited; cannot send ${method}`));
    const id = this._nextId++;
    const message = { id, method, params: params ?? {} };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this._pending.delete(id);
        reject(new Error(`Chromium did not answer ${method} within ${this.timeoutMs} ms`));
      }, this.timeoutMs);
      this._pending.set(id, { method, sessionId, resolve, reject, timer });
      this._child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  _browserCommand(method, params) {
    return this._command(method, params, null);
  }

  // A DevTools command on the page.
  send(method, params) {
    if (this._crashed) return Promise.reject(new Error(`the page has crashed; cannot send ${method}`));
    return this._command(method, params, this._sessionId);
  }

  _nextEvent(method, timeoutMs, failure) {
    return new Promise((resolve, reject) => {
      const waiter = { method, resolve, reject };
      waiter.timer = setTimeout(() => {
        this._waiters.splice(this._waiters.indexOf(waiter), 1);
        reject(new Error(failure));
      }, timeoutMs);
      this._waiters.push(waiter);
    });
  }

  open(url, { timeoutMs = this.timeoutMs } = {}) {
    return this._load(() => this.send('Page.navigate', { url }), `the page ${url}`, timeoutMs);
  }

  reload({ timeoutMs = this.timeoutMs } = {}) {
    return this._load(() => this.send('Page.reload', { ignoreCache: true }), 'the reloaded page',
                      timeoutMs);
  }

  // Starts a navigation and waits for its load event, both within timeoutMs (Chromium answers
  // a navigation only once the server's reply has begun).
  async _load(start, what, timeoutMs) {
    const failure = `${what} did not finish loading within ${timeoutMs} ms`;
    const loaded = this._nextEvent('Page.loadEventFired', timeoutMs, failure);
    const started = start();
    loaded.catch(() => {});
    started.catch(() => {});
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(failure)), timeoutMs);
    });
    try {
      const { errorText } = await Promise.race([started, late]);
      if (errorText) throw new Error(`could not load ${what}: ${errorText}`);
      await Promise.race([loaded, late]);
    } finally {
      clearTimeout(timer);
    }
  }

  async evaluate(code, ...args) {
    const expression = asExpression(code, args);
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
      userGesture: true,
    });
    if (exceptionDetails)
      throw new Error(`evaluating ${expression} threw: ${exceptionText(exceptionDetails)}`);
    return result.value;
  }

  async waitFor(code, { timeoutMs = 10000, intervalMs = 50, what } = {}) {
    const expression = asExpression(code, []);
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
      last = await this.evaluate(`(() => { try { return ${expression}; } ` +
                                 `catch (e) { return undefined; } })()`);
      if (last) return last;
      if (this.exceptions.length > 0)
        throw new Error(`the page threw while waiting for ${what ?? expression}: ` +
                        this.exceptions.join('; '));
      if (Date.now() >= deadline)
        throw new Error(`${what ?? expression} did not become true within ${timeoutMs} ms ` +
                        `(last value: ${JSON.stringify(last)})`);
      await sleep(intervalMs);
    }
  }

  waitForFrames(n) {
    return this.evaluate(`new Promise((resolve) => {
      let left = ${n};
      const frame = () => (--left > 0 ? requestAnimationFrame(frame) : resolve(true));
      requestAnimationFrame(frame);
    })`);
  }

  _mouse(type, x, y) {
    return this.send('Input.dispatchMouseEvent', {
      type, x, y, button: 'left', buttons: this._mouseButtons, clickCount: 1,
    });
  }

  mouseDown(x, y) {
    this._mouseButtons = 1;
    return this._mouse('mousePressed', x, y);
  }

  mouseMove(x, y) {
    return this._mouse('mouseMoved', x, y);
  }

  mouseUp(x, y) {
    this._mouseButtons = 0;
    return this._mouse('mouseReleased', x, y);
  }

  // Press at `from`, move in `steps` even steps to `to` (a frame between each, so the page
  // sees them as separate moves), release there.
  drag(from, to, { steps = 8 } = {}) {
    return this._stroke(from, to, steps, (x, y) => this.mouseDown(x, y),
                        (x, y) => this.mouseMove(x, y), (x, y) => this.mouseUp(x, y));
  }

  async _stroke(from, to, steps, press, move, release) {
    await press(from.x, from.y);
    await this.waitForFrames(1);
    for (let i = 1; i <= steps; ++i) {
      await move(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
      await this.waitForFrames(1);
    }
    await release(to.x, to.y);
  }

  async _touch(type, points) {
    if (!this._touchEnabled) {
      await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
      this._touchEnabled = true;
    }
    return this.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  touchStart(x, y) {
    return this._touch('touchStart', [{ x, y, id: 0 }]);
  }

  touchMove(x, y) {
    return this._touch('touchMove', [{ x, y, id: 0 }]);
  }

  touchEnd() {
    return this._touch('touchEnd', []);
  }

  touchDrag(from, to, { steps = 8 } = {}) {
    return this._stroke(from, to, steps, (x, y) => this.touchStart(x, y),
                        (x, y) => this.touchMove(x, y), () => this.touchEnd());
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(data, 'base64');
    return { ...decodePng(png), png };
  }

  // The uncaught exceptions, and the error messages that no pattern in `allow` matches (nor
  // the failure of Chromium's own request for a favicon, which the page did not make).
  problems(allow = []) {
    const expected = [...allow, /Failed to load resource: .*\/favicon\.ico\)$/];
    const errors = this.messages
                       .filter(({ type, text }) => (type === 'error' || type === 'assert') &&
                                                   !expected.some((pattern) => pattern.test(text)))
                       .map(({ type, text }) => `${type}: ${text}`);
    return [...this.exceptions.map((text) => `uncaught: ${text}`), ...errors];
  }

  async close() {
    if (this._child && !this._exited) {
      const exited = new Promise((resolve) => this._child.once('exit', resolve));
      this._browserCommand('Browser.close').catch(() => {});
      let timer;
      const late = new Promise((resolve) => (timer = setTimeout(resolve, 3000, false)));
      const quit = await Promise.race([exited.then(() => true), late]);
      clearTimeout(timer);
      if (!quit) {
        this._kill();
        await exited;
      }
    }
    if (this._killOnExit) process.off('exit', this._killOnExit);
    if (this.profileDir)
      rmSync(this.profileDir, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  }

  _kill() {
    if (this._child && !this._exited) this._child.kill('SIGKILL');
  }
}

export async function withBrowser(options, fn) {
  const browser = await Browser.launch(options);
  try {
    await fn(browser);
    const problems = browser.problems(options.allow);
    if (problems.length > 0)
      throw new Error(`the page reported problems:\n  ${problems.join('\n  ')}`);
  } finally {
    await browser.close();
  }
}
