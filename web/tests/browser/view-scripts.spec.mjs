// Each view's code is its own script, loaded the first time the view is opened:
// the start screen loads none of them, a view's script is asked for once, its
// loading shows while it comes, and focus that the route change took goes to the
// content area.
import { expect, nas, NOT_SIGNED_IN, test } from './lib/fixtures.mjs';
import { expectView } from './lib/views.mjs';

// The route, the view and the base name of its script.
const VIEWS = [
  ['/app/dashboard', 'Dashboard', 'Dashboard', ['nas_get_system_info']],
  ['/app/files', 'File Station', 'FileStation', ['file_list_shares']],
  ['/app/photos', 'Photos', 'Photos', ['photo_list', 'photo_list_albums']],
  ['/app/media', 'Media', 'Media', ['get_proxy_port']],
  ['/app/monitor', 'Resource Monitor', 'ResourceMonitor', ['nas_get_system_info']],
  ['/app/users', 'Users & Groups', 'UsersGroups', ['user_list', 'group_list', 'group_member_list']],
  ['/app/packages', 'Packages', 'Packages', ['package_list_installed', 'package_list_server']],
  ['/app/docker', 'Docker', 'Docker', ['docker_list']],
  ['/app/logs', 'Log Center', 'LogCenter', ['nas_get_logs', 'nas_get_connections']],
  ['/app/settings', 'NAS Account', 'NasAccount', []],
];
const SCRIPT_NAMES = VIEWS.map(([, , script]) => script);

/** The base names of the scripts the page asked for, in order ("index", "Dashboard", ...). */
function recordScripts(page) {
  const asked = [];
  page.on('request', (request) => {
    const found = new URL(request.url()).pathname.match(/^\/assets\/([A-Za-z0-9]+)-[\w-]+\.js$/);
    if (found) asked.push(found[1]);
  });
  return asked;
}

async function go(page, route) {
  await page.evaluate((target) => {
    history.pushState({}, '', target);
    dispatchEvent(new PopStateEvent('popstate'));
  }, route);
}

test.describe('view scripts', () => {
  test('the start screen loads no view script; each view loads its own on its first visit only', async ({ page, app, bridge }) => {
    for (const cmd of VIEWS.flatMap(([, , , commands]) => commands)) bridge.answer(cmd, NOT_SIGNED_IN);
    const asked = recordScripts(page);
    await app.open('/app');
    await expect(page.locator('.empty-state')).toBeVisible();
    expect(asked.filter((name) => SCRIPT_NAMES.includes(name))).toEqual([]);

    await app.setStore({ activeNas: nas() });
    await expectView(page, 'Dashboard');
    expect(asked.filter((name) => SCRIPT_NAMES.includes(name))).toEqual(['Dashboard']);

    // Every route renders its view, each script asked for once, the second visit from what was loaded.
    for (const round of [1, 2]) {
      for (const [route, view] of VIEWS) {
        await go(page, route);
        await expectView(page, view);
      }
      expect(asked.filter((name) => SCRIPT_NAMES.includes(name)).sort(), `round ${round}`).toEqual([...SCRIPT_NAMES].sort());
    }
  });

  test("a view's loading shows while its script comes, and then the view", async ({ page, app, bridge }) => {
    bridge.answer('nas_get_system_info', NOT_SIGNED_IN);
    bridge.answer('docker_list', NOT_SIGNED_IN);
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route(/\/assets\/Docker-[\w-]+\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    await app.open('/app');
    await app.setStore({ activeNas: nas() });
    await expectView(page, 'Dashboard');
    await go(page, '/app/docker');
    const loading = page.locator('.app-layout__content > [data-view-loading="Docker"] [role=status]');
    await expect(loading).toHaveText('Loading Docker...');
    await expect(page.locator('.app-layout__content [data-view]')).toHaveCount(0);
    release();
    await expectView(page, 'Docker');
    await expect(loading).toHaveCount(0);
  });

  test('focus taken by a route change goes to the content area, focus kept elsewhere stays', async ({ page, app, bridge }) => {
    for (const cmd of ['nas_get_system_info', 'docker_list', 'nas_get_logs', 'nas_get_connections']) bridge.answer(cmd, NOT_SIGNED_IN);
    await app.open('/app');
    await app.setStore({ activeNas: nas() });
    await expectView(page, 'Dashboard');

    // Focus inside the view that leaves: it would fall to the body.
    await page.locator('[data-view="Dashboard"] button').first().focus();
    await go(page, '/app/docker');
    await expectView(page, 'Docker');
    await expect.poll(() => page.evaluate(() => document.activeElement?.className)).toBe('app-layout__content');
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.closest('[data-view]')?.getAttribute('data-view'))).toBe('Docker');

    // Focus on the navigation item that was pressed stays there.
    await page.locator('.sidebar__item', { hasText: 'Log Center' }).click();
    await expectView(page, 'Log Center');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toContain('Log Center');
  });
});
