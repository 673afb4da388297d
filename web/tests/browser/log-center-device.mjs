// The real native core (tarvelo-host) and the fake DSM device (fake-nas) on
// HTTPS, for runs of the Log Center, File Station and NAS Account views end to
// end.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attachHostBridge, HostProcess } from './lib/hostBridge.mjs';
import { FakeNasProcess, hostBinary } from './lib/nativeCore.mjs';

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
  const port = Number(new URL(await device.address).port);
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
