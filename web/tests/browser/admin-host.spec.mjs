import { openOnRealCore } from './dashboard-host.mjs';
import { binariesPresent, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

// The administration views through tarvelo-host and the demo device: every change
// is read back from the device.
test.describe('administration on the real core', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);
  test.describe.configure({ timeout: 180_000 });

  let core;
  test.afterEach(async () => {
    await core?.close();
  });

  test('creates a user, sets a quota and a permission, restarts a container and installs a package', async ({ page, pageServer }) => {
    core = await openOnRealCore(page);
    expect(core.login.ok).toMatchObject({ success: true, is_admin: true });
    await page.goto(`${pageServer.url}/app/users`);
    await page.locator('.app-layout').waitFor();
    await page.evaluate((device) => window.__TARVELO_STORES__.connection.setState({ activeNas: device }), nas({ username: 'demo', is_admin: true }));
    await expect(page.locator('[data-user="alice"]')).toBeVisible();

    await page.getByRole('button', { name: 'Create User' }).click();
    await page.getByPlaceholder('username').fill('erin');
    await page.getByPlaceholder('Min 8 chars, mixed case + number').fill('Secret123');
    await page.locator('.ug__modal').getByRole('button', { name: 'Create User' }).click();
    await page.locator('[data-user="erin"]').click();
    await expect(page.locator('.ug__profile-name')).toHaveText('erin');
    await page.getByRole('button', { name: 'View Permissions' }).click();
    await page.locator('[data-folder="photo"]').getByTitle('Read/Write').click();
    await expect(page.locator('[data-folder="photo"]')).toHaveAttribute('data-state', 'rw');
    await page.getByText('Quota', { exact: true }).click();
    await page.locator('[data-volume="/volume1"]').getByTitle('Edit quota').click();
    await page.getByPlaceholder('MB (0=unlimited)').fill('100');
    await page.getByRole('button', { name: 'Set' }).click();
    await expect(page.locator('[data-volume="/volume1"] .ug__quota-text')).toHaveText('0 B / 100.00 MB');

    const shares = await core.host.call('share_permissions_by_user', { name: 'erin' });
    expect(shares.ok.data.shares.find((s) => s.name === 'photo')).toMatchObject({ is_writable: true });

    await page.locator('.sidebar__item', { hasText: 'Docker' }).click();
    const jellyfin = page.locator('[data-container="jellyfin"]');
    await expect(jellyfin.locator('.docker-card__uptime')).toHaveText('Up 3d 5h');
    await jellyfin.getByTitle('Restart').click();
    await expect(jellyfin.locator('.docker-card__uptime')).toHaveText('Up 0m');
    await expect(page.locator('.docker__error')).toHaveCount(0);

    await page.locator('.sidebar__item', { hasText: 'Packages' }).click();
    await page.getByText('All Packages').click();
    await page.locator('[data-package="NoteStation"] .server-card__install-btn').click();
    await page.locator('.confirm-dialog').getByRole('button', { name: 'Install', exact: true }).click();
    await expect(page.locator('[data-package="NoteStation"] .server-card__install-btn')).toHaveText('Installing...');
    await expect(page.locator('.install-status')).toContainText('has been successfully installed.', { timeout: 60_000 });
    await expect(page.locator('[data-package="NoteStation"] .server-card__installed-badge')).toHaveText('Installed');
  });
});
