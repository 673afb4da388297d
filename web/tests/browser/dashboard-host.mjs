// The system views against the real core: a `fake-nas` device and a
// `tarvelo-host` child, both inside the test run's network namespace, and a
// page whose bridge forwards to that host.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { attachHostBridge, HostProcess } from './lib/hostBridge.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const hostBinary = path.resolve(repoRoot, process.env.TARVELO_HOST_BIN ?? 'build/release/tarvelo-host');
// The fake device is built beside the host unless named on its own.
export const fakeNasBinary = path.resolve(repoRoot, process.env.FAKE_NAS_BIN ?? path.join(path.dirname(hostBinary), 'fake-nas'));
export const binariesPresent = existsSync(hostBinary) && existsSync(fakeNasBinary);

const START_TIMEOUT_MS = 10_000;

/** Starts the demo device on plain HTTP with a port of the system's choice. */
function startFakeNas() {
  const child = spawn(fakeNasBinary, ['--demo', '--no-https', '--http-port', '0'], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const url = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`fake-nas printed no address: ${stderr}`)), START_TIMEOUT_MS);
    createInterface({ input: child.stdout }).on('line', (line) => {
      const found = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(line);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`fake-nas ended (${code}): ${stderr}`));
    });
  });
  return { child, url };
}

/** A signed-in native session on the demo device, and a page bridged to it. */
export async function openOnRealCore(page) {
  const configHome = mkdtempSync(path.join(tmpdir(), 'tarvelo-dashview-'));
  const device = startFakeNas();
  const address = await device.url;
  const host = new HostProcess(hostBinary, { ...process.env, XDG_CONFIG_HOME: configHome, HOME: configHome });
  const login = await host.call('nas_login', {
    request: { address, username: 'demo', password: 'demo', otp_code: null, device_id: null },
  });
  await page.addInitScript(() => {
    window.__TARVELO_EXPOSE_STORES__ = true;
  });
  await attachHostBridge(page, host);
  return {
    address,
    login,
    host,
    async close() {
      await host.close();
      device.child.stdin.end();
      device.child.kill('SIGTERM');
      rmSync(configHome, { recursive: true, force: true });
    },
  };
}
