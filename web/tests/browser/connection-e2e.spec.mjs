import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { attachHostBridge, HostProcess } from './lib/hostBridge.mjs';
import { expect, test } from './lib/fixtures.mjs';
import { binariesPresent, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';

// A loopback /24 of its own, so that other suites' devices are never found here.
const DEVICE_ADDRESS = '127.0.77.20';
const TWO_STEP = { username: 'twostep', password: 'twostep', code: '123456' };

/** Starts the fake device on free ports; it ends when its standard input closes. */
async function startFakeNas() {
  const child = spawn(fakeNasBinary, ['--demo', '--address', DEVICE_ADDRESS, '--https-port', '0', '--http-port', '0'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const ports = await new Promise((resolve, reject) => {
    const found = {};
    child.once('exit', (code) => reject(new Error(`fake-nas ended early (${code})`)));
    createInterface({ input: child.stdout }).on('line', (line) => {
      const match = /listening on (https?):\/\/[\d.]+:(\d+)/.exec(line);
      if (match) found[match[1]] = Number(match[2]);
      if (found.https && found.http) resolve(found);
    });
  });
  return { ports, stop: () => child.stdin.end() };
}

/** The host bridge, with every call and its answer remembered. */
function recordingHost(host) {
  const calls = [];
  return {
    calls,
    async call(cmd, args) {
      const reply = await host.call(cmd, args);
      calls.push({ cmd, args, reply });
      return reply;
    },
  };
}

function filesUnder(folder) {
  return readdirSync(folder, { recursive: true })
    .map((name) => path.join(folder, String(name)))
    .filter((file) => statSync(file).isFile());
}

test.describe('saved devices through the real core and the fake device', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);
  // Two processes and a sign-in per test: three times the usual limit.
  test.slow();

  let device;
  let home;
  let environment;
  const hosts = [];

  test.beforeEach(async () => {
    device = await startFakeNas();
    home = mkdtempSync(path.join(tmpdir(), 'tarvelo-connection-e2e-'));
    const fixture = path.join(home, 'discovery.json');
    writeFileSync(
      fixture,
      JSON.stringify({
        own: ['127.0.77.1'],
        neighbours: [],
        private: ['127.0.0.0/8'],
        https_port: device.ports.https,
        http_port: device.ports.http,
        // Room for a busy test machine: the device answers, only perhaps late.
        connect_timeout_ms: 20000,
        request_timeout_ms: 20000,
      }),
    );
    environment = {
      ...process.env,
      XDG_CONFIG_HOME: path.join(home, 'config'),
      HOME: home,
      TARVELO_DISCOVERY_FIXTURE: fixture,
      // No keyring: the store keeps its key in a file of the test's own.
      DBUS_SESSION_BUS_ADDRESS: '',
    };
  });

  test.afterEach(async () => {
    for (const host of hosts.splice(0)) await host.close();
    device?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  async function openPage(context, pageServer) {
    const host = new HostProcess(hostBinary, environment);
    hosts.push(host);
    const recorder = recordingHost(host);
    const page = await context.newPage();
    await attachHostBridge(page, recorder);
    await page.goto(`${pageServer.url}/app`);
    await page.locator('.app-layout').waitFor();
    return { page, host, recorder };
  }

  test('a two-step device is added, saved encrypted, and signed in again with its token after a restart', async ({ context, pageServer }) => {
    // First run: discover the device, sign in with a code, connect.
    const first = await openPage(context, pageServer);
    let page = first.page;
    await page.keyboard.press('Control+KeyN');
    const found = page.locator('.nas-discovery__device');
    await expect(found).toHaveCount(1, { timeout: 20_000 });
    await expect(found.locator('.nas-discovery__device-address')).toHaveText(`${DEVICE_ADDRESS}:${device.ports.https} · HTTPS`);
    await expect(page.locator('.nas-discovery__line')).toHaveText('Scanned 127.0.77.0/24');
    await found.click();
    await page.locator('#m-user').fill(TWO_STEP.username);
    await page.locator('#m-pass').fill(TWO_STEP.password);
    await page.locator('#m-pass').press('Enter');
    await expect(page.locator('#m-otp')).toBeFocused({ timeout: 15_000 });
    await page.locator('#m-otp').fill(TWO_STEP.code);
    await page.locator('#m-otp').press('Enter');
    await expect(page.locator('.nas-modal')).toHaveCount(0, { timeout: 15_000 });
    await expect(page.locator('.nas-sidebar__card--active .nas-sidebar__card-name')).toHaveText('demo-nas');
    await expect(page.locator('.nav-sidebar__device-name')).toHaveText('demo-nas');
    // The host runs without a session bus: no keyring answers, and the rack says so.
    await expect(page.locator('.store-notice')).toHaveText('Saved passwords are only kept in a local file');

    const signIn = first.recorder.calls.filter((call) => call.cmd === 'nas_login').at(-1);
    expect(signIn.args.request).toMatchObject({ otp_code: TWO_STEP.code, device_id: null });
    const token = signIn.reply.ok.did;
    expect(typeof token).toBe('string');
    // The device's certificate, pinned at this first sign-in.
    const pin = signIn.reply.ok.certificate_sha256;
    expect(pin).toMatch(/^([0-9A-F]{2}:){31}[0-9A-F]{2}$/);

    // The list is in the encrypted store: a file exists, and nothing secret is in it in clear.
    await expect.poll(() => first.recorder.calls.some((call) => call.cmd === 'secure_save' && 'ok' in call.reply)).toBe(true);
    const stored = filesUnder(environment.XDG_CONFIG_HOME);
    expect(stored.some((file) => file.endsWith('.enc'))).toBe(true);
    for (const file of stored) {
      const bytes = readFileSync(file, 'latin1');
      for (const secret of [TWO_STEP.password, token, 'demo-nas', DEVICE_ADDRESS]) expect(bytes).not.toContain(secret);
    }

    await page.close();
    await first.host.close();

    // Second run, on a new core over the same files: listed, checked with the token, no code.
    const second = await openPage(context, pageServer);
    page = second.page;
    const card = page.locator('.nas-sidebar__card', { hasText: 'demo-nas' });
    await expect(card).toHaveCount(1);
    await expect(card.locator('.nas-sidebar__card-status--online')).toHaveCount(1, { timeout: 20_000 });
    await card.click();
    await expect(card).toHaveClass(/nas-sidebar__card--active/, { timeout: 15_000 });
    await expect(page.locator('.nav-sidebar__device-name')).toHaveText('demo-nas');

    const logins = second.recorder.calls.filter((call) => call.cmd === 'nas_login');
    expect(logins).toHaveLength(2);
    for (const login of logins) {
      expect(login.args.request).toEqual({
        address: `https://${DEVICE_ADDRESS}:${device.ports.https}`,
        username: TWO_STEP.username,
        password: TWO_STEP.password,
        otp_code: null,
        device_id: token,
        certificate_sha256: pin,
      });
      expect(login.reply.ok.success).toBe(true);
    }
    expect(second.recorder.calls.map((call) => call.cmd)).toContain('nas_logout');
  });
});
