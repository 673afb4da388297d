// The real native core (tarvelo-host) and the fake DSM device (fake-nas) as
// child processes, for runs of the Log Center and NAS Account views end to
// end. Both run inside the suite's own network namespace; the device listens
// on a port the system picks on 127.0.0.1.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { attachHostBridge, HostProcess } from './lib/hostBridge.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..', '..');
export const hostBinary = path.resolve(repoRoot, process.env.TARVELO_HOST_BIN ?? 'build/release/tarvelo-host');
// The device program is built beside the host unless named on its own.
export const fakeNasBinary = path.resolve(repoRoot, process.env.FAKE_NAS_BIN ?? path.join(path.dirname(hostBinary), 'fake-nas'));
export const haveBinaries = existsSync(hostBinary) && existsSync(fakeNasBinary);

const START_TIMEOUT_MS = 10_000;

export class FakeNasProcess {
  constructor() {
    this.output = '';
    // Its standard input is a pipe: closing it (or this process ending) stops the device.
    this.child = spawn(fakeNasBinary, ['--demo', '--https-port', '0', '--no-http'], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stdin.on('error', () => {});
    this.child.stderr.on('data', (chunk) => {
      this.output += chunk;
    });
    this.exited = new Promise((resolve) => this.child.once('exit', resolve));
    this.port = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`fake-nas did not start: ${this.output}`)), START_TIMEOUT_MS);
      this.exited.then(() => reject(new Error(`fake-nas ended: ${this.output}`)));
      createInterface({ input: this.child.stdout }).on('line', (line) => {
        this.output += `${line}\n`;
        const match = /listening on https:\/\/127\.0\.0\.1:(\d+)/.exec(line);
        if (match) {
          clearTimeout(timer);
          resolve(Number(match[1]));
        }
      });
    });
  }

  async close() {
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}

/**
 * Starts the device and the core, points the page at the core, and answers
 * the device's HTTPS port. Every command the page sends is recorded in `calls`.
 */
export async function startDeviceAndCore(page) {
  const configHome = mkdtempSync(path.join(tmpdir(), 'tarvelo-logsview-'));
  const device = new FakeNasProcess();
  const host = new HostProcess(hostBinary, { ...process.env, XDG_CONFIG_HOME: configHome, HOME: configHome });
  const calls = [];
  const recordingHost = {
    call(cmd, args) {
      calls.push(cmd);
      return host.call(cmd, args);
    },
  };
  await page.addInitScript(() => {
    window.__TARVELO_EXPOSE_STORES__ = true;
  });
  await attachHostBridge(page, recordingHost);
  const port = await device.port;
  return {
    port,
    calls,
    async close() {
      await host.close();
      await device.close();
      rmSync(configHome, { recursive: true, force: true });
    },
  };
}

/**
 * Opens the page and waits for the start-up check of the saved devices to end:
 * that check signs in and out on the one native session, so a sign-in made
 * before it ends could be undone under the test.
 */
export async function openPage(page, url) {
  const checked = page.waitForEvent('console', (message) => message.text().includes('Auto-check complete.'));
  await page.goto(url);
  await page.locator('.app-layout').waitFor();
  await checked;
}

/** Adds the demo administrator's device through the connection store and signs in to it. */
export async function signInToDemoDevice(page, port, { username = 'demo', password = 'demo' } = {}) {
  return page.evaluate(
    async ({ port: devicePort, username: user, password: secret }) => {
      const store = window.__TARVELO_STORES__.connection.getState();
      store.addConnection({
        id: 'nas-demo',
        name: 'Demo NAS',
        host: '127.0.0.1',
        port: devicePort,
        protocol: 'https',
        username: user,
        password: secret,
        model: null,
        dsm_version: null,
        serial: null,
        status: 'offline',
        is_admin: false,
        updatedAt: '',
      });
      return window.__TARVELO_STORES__.connection.getState().connectToNas('nas-demo');
    },
    { port, username, password },
  );
}
