import { test as base, expect } from '@playwright/test';
import { HARNESS_DIST_DIR, PAGE_DIST_DIR } from './buildDirs.mjs';
import { DEMO_ACCOUNT, DEMO_LOGIN } from './demoDevice.mjs';
import { FakeBridge } from './fakeBridge.mjs';
import { isLoopbackUrl } from './network.mjs';
import { startStaticServer } from './staticServer.mjs';

/**
 * What the core answers a device command while no session is open: the answer
 * to the views of a device that a test put in the store without signing in.
 */
export const NOT_SIGNED_IN = { error: 'Not connected' };

/** A device record as the connection store keeps it. */
export function nas(overrides = {}) {
  return {
    id: 'nas-1700000000000',
    name: 'Vault',
    host: '127.0.0.1',
    port: 5001,
    protocol: 'https',
    username: 'admin',
    password: 'secret',
    model: 'DS920+',
    dsm_version: 'DSM 7.2.2-72806',
    serial: '2030ABC',
    status: 'online',
    is_admin: true,
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...overrides,
  };
}

export const test = base.extend({
  pageServer: [
    async ({}, use) => {
      const server = await startStaticServer(PAGE_DIST_DIR);
      await use(server);
      await server.close();
    },
    { scope: 'worker' },
  ],

  harnessServer: [
    async ({}, use) => {
      const server = await startStaticServer(HARNESS_DIST_DIR);
      await use(server);
      await server.close();
    },
    { scope: 'worker' },
  ],

  // Nothing may leave the machine: every request to a non-loopback address is
  // aborted and remembered, so tests can also assert that none was made.
  blockedRequests: [
    async ({ context }, use) => {
      const blocked = [];
      await context.route('**', (route) => {
        const url = route.request().url();
        if (isLoopbackUrl(url)) return route.continue();
        blocked.push(url);
        return route.abort('blockedbyclient');
      });
      await use(blocked);
    },
    { auto: true },
  ],

  // A command the fake bridge had no answer for fails the test that called it.
  bridge: async ({ page }, use) => {
    const bridge = new FakeBridge(page);
    await use(bridge);
    expect(await bridge.unansweredCommands(), 'commands the page called that the test gave no answer for').toEqual([]);
  },

  /**
   * The page on the fake bridge:
   * - `open(route)` loads the built page at a path with the bridge in place;
   * - `signIn({ login, account })` signs in to the demo device the way a user
   *   does, through the Add Server dialog (Enter address manually, Connect),
   *   and waits until the dialog is gone and the device is the active one.
   *   `login` changes fields of the sign-in reply (`{ is_admin: false }`),
   *   `account` what is typed (`{ username: 'guest' }`). The page stays on its
   *   route, so `open('/app/docker')` then `signIn()` shows Docker.
   * - `setStore(patch)` writes the connection store directly: only for what
   *   no user action reaches (a saved list in a chosen state, a device that
   *   changes while a view shows).
   */
  app: async ({ page, pageServer, bridge }, use) => {
    let installed = false;
    const app = {
      url: (route) => `${pageServer.url}${route}`,
      async open(route = '/') {
        if (!installed) {
          await bridge.install();
          installed = true;
        }
        await page.goto(app.url(route));
        await page.locator('.app-layout').waitFor();
        // The page reads the saved device list once, from an effect that may
        // run after the layout is on screen; a store patch made before that
        // would have its device list replaced. The fake bridge answers at
        // once, so the list is in place by the time the call is recorded.
        await page.waitForFunction(() => window.__TARVELO_FAKE__.calls.some((call) => call.cmd === 'secure_load'));
      },
      async signIn({ login = {}, account = {} } = {}) {
        const typed = { ...DEMO_ACCOUNT, ...account };
        await bridge.answerNow('nas_login', { ok: { ...DEMO_LOGIN, ...login } });
        await page.getByRole('button', { name: 'Add Server', exact: true }).click();
        const dialog = page.getByRole('dialog', { name: 'Discover Synology Servers' });
        await dialog.getByRole('button', { name: 'Enter address manually' }).click();
        const form = page.getByRole('dialog', { name: 'Connect to Server' });
        await form.getByLabel('Server Address').fill(typed.address);
        await form.getByLabel('Username').fill(typed.username);
        await form.getByLabel('Password', { exact: true }).fill(typed.password);
        await form.getByRole('button', { name: 'Connect', exact: true }).click();
        await expect(page.locator('.nas-sidebar__card--active')).toHaveCount(1);
        // The dialog closes itself a moment after "Connected!", on the page's
        // clock: one that a test has paused never gets there, so the dialog is
        // closed here, in one step in the page, whether or not it still shows.
        await page.evaluate(() => document.querySelector('.nas-modal__close')?.click());
        await expect(page.getByRole('dialog')).toHaveCount(0);
        // The pointer goes back to the corner where a page starts, so that no card
        // under the Connect button shows its hover look to the test.
        await page.mouse.move(0, 0);
        // The device as the page saved it (its id keys what the page keeps per device).
        let saved;
        await expect
          .poll(async () => {
            const last = (await bridge.calls((cmd) => cmd === 'secure_save')).at(-1);
            saved = last && JSON.parse(last.args.data).find((entry) => entry.username === typed.username);
            return saved !== undefined;
          })
          .toBe(true);
        return saved;
      },
      pathname: () => page.evaluate(() => location.pathname),
      setStore: (patch) => page.evaluate((values) => window.__TARVELO_STORES__.connection.setState(values), patch),
    };
    await use(app);
  },
});

export { expect };
