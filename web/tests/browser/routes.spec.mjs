import { expect, NOT_SIGNED_IN, test } from './lib/fixtures.mjs';
import { expectView } from './lib/views.mjs';

test.describe('routes', () => {
  for (const start of ['/', '/index.html', '/nowhere', '/app/nowhere', '/apps/files', '/files']) {
    test(`"${start}" lands on /app, replacing the history entry`, async ({ page, app }) => {
      await app.open(start);
      await expect.poll(() => app.pathname()).toBe('/app');
      // Replaced, not pushed: one step back leaves the page instead of
      // returning to the address that was redirected.
      await page.goBack();
      expect(page.url()).toBe('about:blank');
    });
  }

  // Route, view, the navigation item marked there (none on the index route), and
  // the commands the view sends as it opens.
  const views = [
    ['/app', 'Dashboard', null, ['nas_get_system_info']],
    ['/app/dashboard', 'Dashboard', 'Dashboard', ['nas_get_system_info']],
    ['/app/files', 'File Station', 'File Station', ['file_list_shares']],
    ['/app/photos', 'Photos', 'Photos', ['photo_list', 'photo_list_albums']],
    ['/app/media', 'Media', 'Media', ['get_proxy_port']],
    ['/app/monitor', 'Resource Monitor', 'Resource Monitor', ['nas_get_system_info']],
    ['/app/users', 'Users & Groups', 'Users & Groups', ['user_list', 'group_list', 'group_member_list']],
    ['/app/packages', 'Packages', 'Packages', ['package_list_installed', 'package_list_server']],
    ['/app/docker', 'Docker', 'Docker', ['docker_list']],
    ['/app/logs', 'Log Center', 'Log Center', ['nas_get_logs', 'nas_get_connections']],
    ['/app/settings', 'NAS Account', 'NAS Account', []],
  ];

  test('each route shows its own view while a NAS is active, with no guard for admin views', async ({ page, app, bridge }) => {
    for (const cmd of views.flatMap(([, , , commands]) => commands)) bridge.answer(cmd, NOT_SIGNED_IN);
    await app.open('/app');
    // A non-administrator still reaches the admin routes by address, though
    // the navigation offers them no item.
    await app.signIn({ login: { is_admin: false } });
    const adminItems = ['Resource Monitor', 'Users & Groups', 'Packages', 'Docker', 'Log Center'];
    for (const [route, view, item] of views) {
      await page.evaluate((target) => {
        history.pushState({}, '', target);
        dispatchEvent(new PopStateEvent('popstate'));
      }, route);
      await expect.poll(() => app.pathname()).toBe(route);
      await expectView(page, view);
      const marked = item === null || adminItems.includes(item) ? [] : [item];
      await expect(page.locator('.sidebar__item.active')).toHaveText(marked);
    }
  });
});
