import { network, systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, NOT_SIGNED_IN, test } from './lib/fixtures.mjs';
import { anyViewRoot, expectView, viewRoot } from './lib/views.mjs';

const MAIN_ITEMS = ['Dashboard', 'File Station', 'Media', 'Photos'];
const ADMIN_ITEMS = ['Resource Monitor', 'Users & Groups', 'Packages', 'Docker', 'Log Center'];

test.describe('layout states', () => {
  test('with no active NAS: empty state, no navigation, no figures, ready footer', async ({ page, app }) => {
    await app.open('/app/files');
    await expect(page.locator('.empty-state h1')).toHaveText('Select a Synology Server');
    await expect(page.locator('.empty-state')).toContainText('MULTI-SERVER CONTROL PLANE');
    await expect(page.locator('.empty-state__label')).toHaveText(['LAN DISCOVERY', 'HTTPS · PINNED ON FIRST USE', 'LIVE TELEMETRY']);
    await expect(page.locator('.nav-sidebar')).toHaveCount(0);
    await expect(page.locator('.titlebar__stats')).toHaveCount(0);
    await expect(anyViewRoot(page)).toHaveCount(0);
    await expect(page.locator('.app-footer__connection')).toHaveText('Ready for server connection');
    await expect(page.locator('.nas-sidebar')).toHaveCount(1);
  });

  test('the frame never scrolls, even when something wider than the window is brought into view', async ({ page, app, bridge }) => {
    bridge.answer('file_list_shares', NOT_SIGNED_IN);
    await app.open('/app/files');
    await app.signIn();
    await expectView(page, 'File Station');
    const offsets = await page.evaluate(() => {
      const frame = document.querySelector('.app-layout');
      const wide = document.createElement('button');
      wide.style.cssText = 'position:absolute;left:calc(100% + 300px);top:10px;width:40px;height:20px';
      frame.appendChild(wide);
      wide.focus();
      wide.scrollIntoView();
      frame.scrollLeft = 50;
      const seen = [frame.scrollLeft, frame.scrollTop, document.scrollingElement.scrollLeft];
      wide.remove();
      return seen;
    });
    expect(offsets).toEqual([0, 0, 0]);
  });

  test('the title bar shows the rate of the device as the view that polls it reads it, and nothing where no view reads it', async ({ page, app, bridge }) => {
    bridge.answer('nas_get_system_info', { ok: systemInfo({ utilization: { network: network(153_600, 51_200) } }) });
    bridge.answer('file_list_shares', NOT_SIGNED_IN);
    await app.open('/app');
    await app.signIn();
    await expect(page.locator('.titlebar__stats')).toHaveText(/50\.0 KB\/s\s*150\.0 KB\/s/);
    await page.locator('.nav-sidebar').getByText('File Station').click();
    await expectView(page, 'File Station');
    await expect(page.locator('.titlebar__stats')).toHaveCount(0);
  });

  test('a command that gets no answer shows the device offline in the footer, its card and NAS Account until one is answered', async ({
    page,
    app,
    bridge,
  }) => {
    const down = "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server";
    bridge.answer('docker_list', [{ error: down }, { ok: { success: false, error: { code: 105 } } }]);
    await app.open('/app/docker');
    // Without a password the start-up check of the saved devices passes it by.
    const device = nas({ status: 'online', password: '' });
    await app.setStore({ activeNas: device, connections: [device] });
    await expect(page.locator('.app-footer__connection')).toHaveText('Vault · offline');
    await expect(page.locator('.nas-sidebar__card-status')).toHaveClass(/nas-sidebar__card-status--offline/);
    await page.locator('.nav-sidebar').getByText('NAS Account').click();
    await expect(page.locator('.nas-acc-badge').first()).toHaveText('○ Offline');
    // A refusal is an answer: the device is there.
    await page.locator('.nav-sidebar').getByText('Docker').click();
    await expect(page.locator('.app-footer__connection')).toHaveText('Vault · online');
    await expect(page.locator('.nas-sidebar__card-status')).toHaveClass(/nas-sidebar__card-status--online/);
  });

  test('an active NAS shows its view, name and model and its status in the footer', async ({ page, app, bridge }) => {
    bridge.answer('file_list_shares', NOT_SIGNED_IN);
    await app.open('/app/files');
    await app.signIn();
    await expectView(page, 'File Station');
    await expect(page.locator('.nav-sidebar__device-name')).toHaveText('Vault');
    await expect(page.locator('.nav-sidebar__device-model')).toHaveText('DS920+');
    await expect(page.locator('.titlebar__stats')).toHaveCount(0);
    await expect(page.locator('.app-footer__connection')).toHaveText('Vault · online');
    await expect(page.locator('.app-footer__dot')).toHaveClass(/app-footer__dot--online/);

    await app.setStore({ activeNas: nas({ name: 'Vault', status: 'offline' }) });
    await expect(page.locator('.app-footer__connection')).toHaveText('Vault · offline');
    await expect(page.locator('.app-footer__dot')).not.toHaveClass(/app-footer__dot--online/);
  });

  test('connecting shows the loading screen named after the connecting device, even over an active NAS', async ({ page, app, bridge }) => {
    bridge.answer('nas_get_system_info', NOT_SIGNED_IN);
    // The page's clock stands still, so the start-up check of saved devices
    // never runs and rewrites the statuses this test puts in the store.
    const start = new Date('2026-01-01T00:00:00Z');
    await page.clock.install({ time: new Date(start.getTime() - 60_000) });
    await page.clock.pauseAt(start);
    await app.open('/app');
    await app.setStore({
      activeNas: nas(),
      isConnecting: true,
      connections: [nas({ id: 'nas-1', name: 'Vault', status: 'online' }), nas({ id: 'nas-2', name: '', model: 'DS224+', status: 'connecting' })],
    });
    await expect(page.locator('.nas-loading')).toBeVisible();
    await expect(page.locator('.nas-loading__name')).toHaveText('DS224+');
    await expect(anyViewRoot(page)).toHaveCount(0);

    await app.setStore({ isConnecting: false });
    await expect(page.locator('.nas-loading')).toHaveCount(0);
    await expectView(page, 'Dashboard');
  });
});

test.describe('navigation sidebar', () => {
  for (const [who, isAdmin, expected] of [
    ['an administrator', true, [...MAIN_ITEMS, ...ADMIN_ITEMS, 'NAS Account']],
    ['a plain user', false, [...MAIN_ITEMS, 'NAS Account']],
  ]) {
    test(`${who} sees ${isAdmin ? 'the Admin section' : 'no Admin section'}`, async ({ page, app, bridge }) => {
      bridge.answer('nas_get_system_info', NOT_SIGNED_IN);
      await app.open('/app');
      await app.signIn({ login: { is_admin: isAdmin } });
      await expect(page.locator('.nav-sidebar .sidebar__item')).toHaveText(expected);
      await expect(page.locator('.nav-sidebar__section')).toHaveCount(isAdmin ? 1 : 0);
      await expect(page.locator('.nav-sidebar__version')).toHaveText('v2.1.0');
    });
  }

  test('only the exact path is marked, none on the index route, and a click navigates', async ({ page, app, bridge }) => {
    for (const cmd of ['nas_get_system_info', 'nas_get_logs', 'nas_get_connections']) bridge.answer(cmd, NOT_SIGNED_IN);
    await app.open('/app');
    await app.signIn();
    await expectView(page, 'Dashboard');
    await expect(page.locator('.sidebar__item.active')).toHaveCount(0);

    await page.getByRole('button', { name: 'Dashboard' }).click();
    await expect.poll(() => app.pathname()).toBe('/app/dashboard');
    await expect(page.locator('.sidebar__item.active')).toHaveText(['Dashboard']);

    await page.getByRole('button', { name: 'Log Center' }).click();
    await expect.poll(() => app.pathname()).toBe('/app/logs');
    await expect(page.locator('.sidebar__item.active')).toHaveText(['Log Center']);
    await expectView(page, 'Log Center');
  });

  test('switching the active device remounts the view', async ({ page, app, bridge }) => {
    bridge.answer('file_list_shares', NOT_SIGNED_IN);
    await app.open('/app/files');
    await app.setStore({ activeNas: nas({ id: 'nas-1' }) });
    const first = await viewRoot(page, 'File Station').elementHandle();
    await app.setStore({ activeNas: nas({ id: 'nas-2', name: 'Second' }) });
    await expect(page.locator('.nav-sidebar__device-name')).toHaveText('Second');
    await expectView(page, 'File Station');
    expect(await first.evaluate((element) => element.isConnected)).toBe(false);
  });
});
