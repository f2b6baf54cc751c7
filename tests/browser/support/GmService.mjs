// Starts the reference GM service as services/gm-server/run starts it, for the browser tests:
//   const service = startService(serverBuild, { GM_SERVER_HOME: home, GM_SERVER_WEB_ROOT: root });
//   const port = await service.port;   // once the service says it listens (on a free port)
//   service.child.kill();
// listeningPort(child) is the same wait for a service started otherwise.
import { spawn } from 'node:child_process';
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
