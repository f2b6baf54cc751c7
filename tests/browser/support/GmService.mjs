// Starts the reference GM service as services/gm-server/run starts it, for the browser tests:
//   const service = startService(serverBuild, { GM_SERVER_HOME: home, GM_SERVER_WEB_ROOT: root });
//   const port = await service.port;   // once the service says it listens (on a free port)
//   service.child.kill();
// listeningPort(child) is the same wait for a service started otherwise.
//   const site = await servePage(pageDir, serverBuild, 'ricochet-levels-');
//   ... `https://127.0.0.1:${site.port}/` ...
//   site.close();                      // stops the service, removes its folders
// servePage serves the game's page as scripts/play-web does: a copy of the page with a
// gm.json of the service's game id and key beside it, from a service of its own.
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const sourceDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

export function startService(serverBuild, env) {
  const child = spawn(join(sourceDir, 'services/gm-server/run'), [], {
    env: { ...process.env, GM_SERVER_BUILD: serverBuild, PORT: '0', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return { child, port: listeningPort(child) };
}

// The port a started service listens on, once its output says so.
export function listeningPort(child, timeoutMs = 60000) {
  let output = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the GM service did not start:\n${output}`)), timeoutMs);
    const read = (chunk) => {
      output += chunk;
      const m = /listening on port (\d+)/.exec(output);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (code) => reject(new Error(`the GM service ended (${code}):\n${output}`)));
  });
}

export async function servePage(pageDir, serverBuild, scratchPrefix) {
  const scratch = mkdtempSync(join(tmpdir(), scratchPrefix));
  const webRoot = join(scratch, 'web');
  const home = join(scratch, 'gm');
  let service;
  const close = () => {
    if (service) service.child.kill();
    rmSync(scratch, { recursive: true, force: true });
  };
  try {
    mkdirSync(webRoot);
    mkdirSync(home);
    for (const file of ['index.html', 'ricochet.js', 'ricochet.wasm', 'ricochet.data'])
      copyFileSync(join(pageDir, file), join(webRoot, file));
    service = startService(serverBuild, { GM_SERVER_HOME: home, GM_SERVER_WEB_ROOT: webRoot });
    const port = await service.port;
    const game = JSON.parse(readFileSync(join(home, 'config.json'), 'utf8')).games[0];
    writeFileSync(join(webRoot, 'gm.json'), JSON.stringify({ gameId: game.gameId, secretKey: game.secretKey }),
                  { mode: 0o600 });
    return { port, close };
  } catch (error) {
    close();
    throw error;
  }
}
