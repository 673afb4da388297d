import { expect, nas, test } from './lib/fixtures.mjs';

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

  const views = [
    ['/app', 'Dashboard'],
    ['/app/dashboard', 'Dashboard'],
    ['/app/files', 'File Station'],
    ['/app/photos', 'Photos'],
    ['/app/media', 'Media'],
    ['/app/monitor', 'Resource Monitor'],
    ['/app/users', 'Users & Groups'],
    ['/app/packages', 'Packages'],
    ['/app/docker', 'Docker'],
    ['/app/logs', 'Log Center'],
    ['/app/settings', 'NAS Account'],
  ];

  test('each route shows its own view while a NAS is active, with no guard for admin views', async ({ page, app }) => {
    await app.open('/app');
    // A non-administrator still reaches the admin routes by address.
    await app.setStore({ activeNas: nas({ is_admin: false }) });
    for (const [route, view] of views) {
      await page.evaluate((target) => {
        history.pushState({}, '', target);
        dispatchEvent(new PopStateEvent('popstate'));
      }, route);
      await expect(page.locator('.view-placeholder')).toHaveAttribute('data-view', view);
      await expect(page.locator('.app-layout__content')).toContainText('This view is not available yet.');
    }
  });
});
