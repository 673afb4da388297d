import { expect, nas, test } from './lib/fixtures.mjs';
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

  // Route, view, and the navigation item marked there (none on the index route).
  const views = [
    ['/app', 'Dashboard', null],
    ['/app/dashboard', 'Dashboard', 'Dashboard'],
    ['/app/files', 'File Station', 'File Station'],
    ['/app/photos', 'Photos', 'Photos'],
    ['/app/media', 'Media', 'Media'],
    ['/app/monitor', 'Resource Monitor', 'Resource Monitor'],
    ['/app/users', 'Users & Groups', 'Users & Groups'],
    ['/app/packages', 'Packages', 'Packages'],
    ['/app/docker', 'Docker', 'Docker'],
    ['/app/logs', 'Log Center', 'Log Center'],
    ['/app/settings', 'NAS Account', 'NAS Account'],
  ];

  test('each route shows its own view while a NAS is active, with no guard for admin views', async ({ page, app }) => {
    await app.open('/app');
    // A non-administrator still reaches the admin routes by address, though
    // the navigation offers them no item.
    await app.setStore({ activeNas: nas({ is_admin: false }) });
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
