import { expect, nas, test } from './lib/fixtures.mjs';

const INSTALLED = {
  ok: {
    success: true,
    data: {
      packages: [
        { id: 'Notes', name: 'Notes', version: '1.0', additional: { status: 'stop', startable: true, installed_info: { path: '/volume2/@appstore/Notes' } } },
        { id: 'FileStation', name: 'File Station', version: '1.4', additional: { status: 'running', install_type: 'system', startable: false } },
      ],
    },
  },
};
const OFFERED = {
  ok: {
    success: true,
    data: {
      packages: [
        { id: 'Drive', dname: 'Drive', version: '4.0', desc: 'Sync files', category: 'productivity', link: 'https://p.test/d.spk', md5: 'abc', size: '2048' },
        { id: 'Beta', dname: 'Beta Thing', beta: true, link: 'https://p.test/b.spk' },
        { id: 'Minim', dname: 'Minim', version: '2', category: 'multimedia', link: '' },
        { id: 'Notes', dname: 'Notes', version: '1.0', link: 'https://p.test/n.spk' },
      ],
    },
  },
};

test.describe('packages', () => {

  async function open({ page, app, bridge }, more = {}) {
    bridge.answer('package_list_installed', INSTALLED);
    bridge.answer('package_list_server', OFFERED);
    for (const [cmd, answer] of Object.entries(more)) bridge.answer(cmd, answer);
    await app.open('/app/packages');
    await app.setStore({ activeNas: nas() });
    await expect(page.locator('[data-view="Packages"]')).toBeVisible();
    await expect(page.locator('.package-card')).toHaveCount(2);
  }

  test('lists installed packages running first, without Uninstall for a system package', async ({ page, app, bridge }) => {
    await open({ page, app, bridge });
    await expect(page.locator('.package-card__name')).toHaveText(['File Station', 'Notes']);
    await expect(page.locator('.packages__stat-value')).toHaveText(['2', '1', '1']);
    await expect(page.locator('[data-package="FileStation"] [title="Uninstall"]')).toHaveCount(0);
    await expect(page.locator('[data-package="FileStation"] [title="Stop"]')).toHaveCount(0);
    await expect(page.locator('[data-package="Notes"] [title="Start"]')).toHaveCount(1);
    await expect(page.locator('.packages__tab-count')).toHaveText(['2', '3']);
  });

  test('at the smallest window the badges stand in one column, with or without action buttons', async ({ page, app, bridge }) => {
    await page.setViewportSize({ width: 960, height: 640 });
    await open({ page, app, bridge });
    // File Station is a system package: no Stop, no Uninstall; Notes has both.
    await expect(page.locator('[data-package="FileStation"] .package-card__action-btn')).toHaveCount(0);
    const boxes = await page.locator('.package-card__badge').evaluateAll((badges) =>
      badges.map((badge) => {
        const box = badge.getBoundingClientRect();
        return [Math.round(box.left), Math.round(box.right)];
      }),
    );
    expect(boxes).toHaveLength(2);
    expect(boxes[1]).toEqual(boxes[0]);
  });

  test('offers Install only with a download link, and installs to the detected volume', async ({ page, app, bridge }) => {
    await open({ page, app, bridge }, { package_install: { ok: { success: true, data: {} } } });
    await page.getByText('All Packages').click();
    await expect(page.locator('.server-card')).toHaveCount(3);
    await expect(page.locator('[data-package="Minim"] .server-card__install-btn')).toHaveCount(0);
    await expect(page.locator('[data-package="Notes"] .server-card__installed-badge')).toHaveText('Installed');
    await page.locator('[data-package="Drive"] .server-card__install-btn').click();
    await expect(page.locator('.confirm-dialog__title')).toHaveText('Install Drive?');
    await page.locator('.confirm-dialog').getByRole('button', { name: 'Install', exact: true }).click();
    await expect(page.locator('.confirm-dialog__title')).toHaveText('Installed!');
    const installs = await bridge.calls((cmd) => cmd === 'package_install');
    expect(installs).toEqual([
      { cmd: 'package_install', args: { id: 'Drive', url: 'https://p.test/d.spk', volume: '/volume2', size: 2048, checksum: 'abc' } },
    ]);
  });

  test('shows the device refusal of an installation with its code', async ({ page, app, bridge }) => {
    await open({ page, app, bridge }, { package_install: { ok: { success: false, error: { code: 4501 } } } });
    await page.getByText('All Packages').click();
    await page.locator('[data-package="Drive"] .server-card__install-btn').click();
    await page.locator('.confirm-dialog').getByRole('button', { name: 'Install', exact: true }).click();
    await expect(page.locator('.confirm-dialog__title')).toHaveText('Installation Failed');
    await expect(page.locator('.confirm-dialog__message')).toContainText('Error code: 4501');
  });

  for (const [name, answer, text] of [
    ['a rejected', { error: 'Not connected' }, 'Not connected'],
    ['a refused', { ok: { success: false, error: { code: 105 } } }, 'The device refused to list its packages (error 105).'],
  ]) {
    test(`${name} list shows in the error bar, and no claim that nothing is installed`, async ({ page, app, bridge }) => {
      bridge.answer('package_list_installed', answer);
      bridge.answer('package_list_server', OFFERED);
      await app.open('/app/packages');
      await app.setStore({ activeNas: nas() });
      await expect(page.locator('.packages__error')).toContainText(text);
      await expect(page.getByTitle('Refresh').locator('svg')).not.toHaveClass(/animate-spin/);
      await expect(page.locator('.packages__empty')).toHaveCount(0);
      // Closing the bar does not turn the unknown list into an empty one.
      await page.locator('.packages__error button').click();
      await expect(page.locator('.packages__empty')).toHaveCount(0);
    });
  }
});
