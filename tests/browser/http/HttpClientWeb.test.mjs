// The browser build's HttpClient (emscripten fetch) in headless Chromium, against loopback
// servers of this test: the page's own origin (the page, an echo, an error status, slow
// replies, sized replies), a second origin without CORS headers but for one path, and a port
// where nothing listens. The page (HttpClientPage.cpp) publishes what each callback got.
//   node HttpClientWeb.test.mjs <folder of http_client_page.js and .wasm>
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';

import { withBrowser } from '../support/Browser.mjs';

const pageDir = process.argv[2];
if (!pageDir) {
  console.error('usage: node HttpClientWeb.test.mjs <folder of http_client_page.js>');
  process.exit(2);
}

// Starts `handle` on an ephemeral loopback port; resolves to { server, origin }.
function serve(handle) {
  const timers = new Set();
  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => handle(req, res, Buffer.concat(chunks).toString('utf8'), timers));
  });
  server.stopAll = () => {
    for (const timer of timers) clearTimeout(timer);
    server.closeAllConnections();
    return new Promise((resolve) => server.close(resolve));
  };
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, origin: `http://127.0.0.1:${server.address().port}` })));
}

function later(timers, ms, fn) {
  const timer = setTimeout(() => {
    timers.delete(timer);
    fn();
  }, ms);
  timers.add(timer);
}

// What became of the destroyed client's request at the server.
let orphan = 'never arrived';
let orphanArrived;
const orphanHere = new Promise((resolve) => (orphanArrived = resolve));

// What the servers saw of each POST, in arrival order.
const seen = [];
const record = (origin, req, body) =>
  seen.push({ origin, path: req.url, contentType: req.headers['content-type'], body });

const other = await serve((req, res, body) => {
  record('other', req, body);
  const headers = { 'Content-Type': 'text/plain' };
  if (req.url === '/allowed-echo') headers['Access-Control-Allow-Origin'] = pageOrigin;
  res.writeHead(200, headers).end(`echo:${body}`);
});

const files = {
  '/http_client_page.js': 'text/javascript',
  '/http_client_page.wasm': 'application/wasm',
};
let pageOrigin;
const page = await serve((req, res, body, timers) => {
  const url = new URL(req.url, pageOrigin);
  if (req.method === 'GET' && url.pathname === '/') {
    const args = JSON.stringify([pageOrigin, other.origin, refusedUrl]);
    res.writeHead(200, { 'Content-Type': 'text/html' }).end(
      `<!doctype html><meta charset="utf-8"><title>HttpClient</title>` +
      `<script>var Module = { arguments: ${args} };</script>` +
      `<script src="http_client_page.js"></script>`);
    return;
  }
  if (req.method === 'GET' && files[url.pathname]) {
    res.writeHead(200, { 'Content-Type': files[url.pathname] })
        .end(readFileSync(join(pageDir, url.pathname.slice(1))));
    return;
  }
  if (req.method !== 'POST') {
    res.writeHead(404).end();
    return;
  }
  record('page', req, body);
  const ms = Number(url.searchParams.get('ms'));
  switch (url.pathname) {
    case '/echo-after-orphan':  // the echo, once the destroyed client's request is here
      orphanHere.then(() => res.writeHead(200, { 'Content-Type': 'text/plain' }).end(`echo:${body}`));
      break;
    case '/echo':
      res.writeHead(200, { 'Content-Type': 'text/plain' }).end(`echo:${body}`);
      break;
    case '/unavailable':
      res.writeHead(503, { 'Content-Type': 'text/plain' }).end('down for maintenance');
      break;
    case '/orphan':  // held until the client leaves: a reply would only come too late
      orphan = 'waiting';
      orphanArrived();
      req.socket.on('close', () => {
        if (orphan === 'waiting') orphan = 'left before the reply';
      });
      break;
    case '/slow':  // nothing at all until `ms` has passed
      later(timers, ms, () => res.writeHead(200).end('late'));
      break;
    case '/slow-body':  // the status line and headers at once, the body after `ms`
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.flushHeaders();
      later(timers, ms, () => res.end('late'));
      break;
    case '/bytes':
      res.writeHead(200, { 'Content-Type': 'text/plain' })
          .end('x'.repeat(Number(url.searchParams.get('n'))));
      break;
    case '/chunks': {  // `n` MB in pieces of 1 MB, without a length beforehand
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      const piece = 'x'.repeat(1 << 20);
      for (let i = 0; i < Number(url.searchParams.get('n')); ++i) res.write(piece);
      res.end();
      break;
    }
    default:
      res.writeHead(404).end();
  }
});
pageOrigin = page.origin;

// A port that was just free: nothing listens there.
const closed = await serve(() => {});
const refusedUrl = `${closed.origin}/nothing`;
await closed.server.stopAll();

const expectedBody = 'name=zw%C3%B6lf+%26+co&empty=&sum=a%2Bb%3Dc';
const echoed = `echo:${expectedBody}`;
const noReply = (url) =>
  `No reply from ${url}: the connection failed, or the server's reply does not allow this ` +
  'page to read it (CORS)';
const timedOut = 'No reply within the time-out of 1 s';
const tooLarge = {
  result: 'ConnectionError', statusCode: 0, transportCode: 63,
  error: 'The reply is larger than its limit of 4096 bytes', body: '',
};

// What each case's callback must have got.
const expected = {
  form: { result: 'Success', statusCode: 200, transportCode: 0, error: '', body: echoed },
  unavailable: {
    result: 'ProtocolError', statusCode: 503, transportCode: 0,
    error: 'HTTP 503 Service Unavailable', body: 'down for maintenance',
  },
  slowReply: { result: 'ConnectionError', statusCode: 0, transportCode: 28, error: timedOut, body: '' },
  slowBody: { result: 'ConnectionError', statusCode: 0, transportCode: 28, error: timedOut, body: '' },
  slowWithoutTimeOut: { result: 'Success', statusCode: 200, transportCode: 0, error: '', body: 'late' },
  refused: {
    result: 'ConnectionError', statusCode: 0, transportCode: 7, error: noReply(refusedUrl), body: '',
  },
  otherOrigin: {
    result: 'ConnectionError', statusCode: 0, transportCode: 7,
    error: noReply(`${other.origin}/echo`), body: '',
  },
  otherOriginAllowed: { result: 'Success', statusCode: 200, transportCode: 0, error: '', body: echoed },
  overLimit: tooLarge,
  atLimit: { result: 'Success', statusCode: 200, transportCode: 0, error: '', body: 'x'.repeat(4096) },
  farOverLimit: tooLarge,
  farOverLimitUnannounced: tooLarge,
  notHttp: {
    result: 'ConnectionError', statusCode: 0, transportCode: 0,
    error: 'Not an http or https URL: ftp://127.0.0.1/file', body: '',
  },
  badUrl: {
    result: 'ConnectionError', statusCode: 0, transportCode: 0,
    error: 'Not a valid URL: http://[127.0.0.1/echo', body: '',
  },
  throwingCallback: { result: 'Success', statusCode: 200, transportCode: 0, error: '', body: echoed },
};

const failures = [];
const check = (what, fn) => {
  try {
    fn();
  } catch (error) {
    failures.push(`${what}: ${error.message}`);
  }
};

try {
  await withBrowser({
    width: 320,
    height: 240,
    // The browser logs every failed request of the error cases.
    allow: [
      /Failed to load resource/,
      /blocked by CORS policy/,
      /net::ERR_/,
    ],
  }, async (browser) => {
    await browser.open(`${pageOrigin}/`);
    const json = await browser.waitFor('Module.httpResults', {
      timeoutMs: 20000, what: 'every callback of the page\'s requests',
    }).catch(async (error) => {
      const waiting = await browser.evaluate('Module.httpWaitingFor').catch(() => undefined);
      throw new Error(`${error.message}; still waiting for: ${waiting ?? '(the page never ran)'}`);
    });
    const results = JSON.parse(json);
    // The client never reads from or stores in emscripten's fetch cache, so the page has no
    // use for the IndexedDB database that cache would open (and wait for) at the start.
    const databases = (await browser.evaluate('indexedDB.databases()')).map((d) => d.name);
    check('IndexedDB databases of the page', () => assert.deepEqual(databases, []));

    check('requests in flight after sending', () =>
      assert.equal(results.inFlightAfterSend, Object.keys(expected).length));
    check('requests in flight at the end', () => assert.equal(results.inFlightAtEnd, 0));
    // Replies far over their limit, with their length announced or not, are stopped before
    // they reach the heap (16 MB at the start).
    check('heap after two 32 MB replies over their limit', () =>
      assert.ok(results.heapBytes < 32 << 20, `${results.heapBytes} bytes`));
    check('the destroyed client\'s callback', () => assert.equal(results.orphanCalled, false));
    // Read now: once the browser closes, every connection it held ends.
    check('the destroyed client\'s request', () => assert.equal(orphan, 'left before the reply'));
    check('the throwing callback is logged', () => assert.deepEqual(results.exceptionsLogged,
      ['A web reply\'s callback: thrown by the callback of throwingCallback']));

    for (const [name, want] of Object.entries(expected)) {
      const got = results.cases[name];
      check(name, () => {
        assert.ok(got, 'no outcome');
        assert.equal(got.calls, 1, 'callback calls');
        assert.equal(got.calledInsidePoll, true, 'callback run from Poll');
        const { result, statusCode, transportCode, error, body } = got;
        assert.deepEqual({ result, statusCode, transportCode, error, body }, want);
      });
    }
    // The client's own time-out: not before it, and well before the server's reply at 4 s.
    for (const name of ['slowReply', 'slowBody']) {
      check(`${name} elapsed`, () => {
        const ms = results.cases[name].elapsedMs;
        assert.ok(ms >= 1000 && ms < 3500, `${ms} ms`);
      });
    }
  });

  // The form reached the servers as sent, the one without CORS headers included: the browser
  // only keeps the reply from the page.
  const posts = seen.filter((s) => s.path.includes('echo'));
  check('form posts seen by the servers', () => assert.equal(posts.length, 4));
  for (const post of posts) {
    check(`${post.origin}${post.path} as the server saw it`, () => {
      assert.equal(post.contentType, 'application/x-www-form-urlencoded');
      assert.equal(post.body, expectedBody);
      assert.deepEqual(Object.fromEntries(new URLSearchParams(post.body)),
                       { name: 'zwölf & co', empty: '', sum: 'a+b=c' });
    });
  }
} finally {
  await Promise.all([page.server.stopAll(), other.server.stopAll()]);
}

if (failures.length > 0) {
  console.error(`FAILED:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log(`passed: ${Object.keys(expected).length} request cases`);
