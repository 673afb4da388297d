import { Gate, START, systemInfo } from './dashboard-fixtures.mjs';
import { expect, test } from './lib/fixtures.mjs';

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
    await app.signIn();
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
    await expect(page.locator('.install-status')).toHaveText('Drive has been successfully installed.');
    const installs = await bridge.calls((cmd) => cmd === 'package_install');
    expect(installs).toEqual([{ cmd: 'package_install', args: { id: 'Drive', url: 'https://p.test/d.spk', volume: '/volume2', size: 2048, checksum: 'abc' } }]);
    await expect.poll(async () => (await bridge.calls((cmd) => cmd === 'package_list_installed')).length).toBe(2);
    await page.getByRole('button', { name: 'Dismiss' }).click();
    await expect(page.locator('.install-status')).toHaveCount(0);
  });

  const noTaskId = 'Install failed: no taskid returned. Response: Object {"data": Object {"taskid": Number(7)}, "success": Bool(true)}';
  for (const [why, answer, lead, detail] of [
    ['the device refusal with its code', { ok: { success: false, error: { code: 4501 } } }, 'Error code: 4501', JSON.stringify({ code: 4501 }, null, 2)],
    [
      'the words of a failed flow, its reply preformatted',
      { error: noTaskId },
      'Install failed: no taskid returned. Response:',
      'Object {"data": Object {"taskid": Number(7)}, "success": Bool(true)}',
    ],
  ]) {
    test(`an installation that fails shows ${why}`, async ({ page, app, bridge }) => {
      await open({ page, app, bridge }, { package_install: answer });
      await page.getByText('All Packages').click();
      await page.locator('[data-package="Drive"] .server-card__install-btn').click();
      await page.locator('.confirm-dialog').getByRole('button', { name: 'Install', exact: true }).click();
      const status = page.locator('.install-status');
      await expect(status.locator('strong')).toHaveText('Installation Failed');
      await expect(status.locator('.install-status__lead')).toHaveText(lead);
      await expect(status.locator('pre.install-status__detail')).toHaveText(detail);
      await expect(status.locator('pre.install-status__detail')).toHaveCSS('text-align', 'left');
    });
  }

  test('an installation goes on while the user is elsewhere, and its outcome shows there', async ({ page, app, bridge }) => {
    const gate = new Gate(page);
    await gate.install();
    await page.clock.install({ time: START });
    bridge.answer('nas_get_system_info', { ok: systemInfo() });
    await open({ page, app, bridge }, { package_install: { ok: { success: true, data: {} } } });
    await gate.hold('package_install');
    await page.getByText('All Packages').click();
    await page.locator('[data-package="Drive"] .server-card__install-btn').click();
    await page.locator('.confirm-dialog').getByRole('button', { name: 'Install', exact: true }).click();
    await expect.poll(() => gate.heldCount()).toBe(1);
    await expect(page.locator('[data-package="Drive"] .server-card__install-btn')).toHaveText('Installing...');
    await page.locator('.nav-sidebar').getByText('Dashboard').click();
    await expect(page.locator('.dashboard')).toBeVisible();
    await expect(page.locator('.install-status')).toHaveText('Installing Drive...');
    await gate.releaseOne();
    await expect(page.locator('.install-status')).toHaveText('Drive has been successfully installed.');
    await expect(page.locator('.dashboard')).toBeVisible();
  });

  test('a refused Start says so where the user acted, and the list is asked again once the reply is back', async ({ page, app, bridge }) => {
    // The clock stands still: a reload behind a fixed pause would never come.
    await page.clock.install({ time: START });
    await open({ page, app, bridge }, { package_start: { ok: { success: false, error: { code: 105 } } } });
    await page.clock.pauseAt(new Date(START.getTime() + 60_000));
    await page.locator('[data-package="Notes"] [title="Start"]').click();
    await expect(page.locator('.confirm-dialog__title')).toHaveText('Failed to start package');
    await expect(page.locator('.confirm-dialog__message')).toHaveText('This account is not allowed to do this (DSM error 105)');
    await page.locator('.confirm-dialog').getByRole('button', { name: 'OK' }).click();
    await expect.poll(async () => (await bridge.calls((cmd) => cmd === 'package_list_installed')).length).toBe(2);
  });

  test('a Start the device did is followed by the list at once, not after a pause', async ({ page, app, bridge }) => {
    await page.clock.install({ time: START });
    await open({ page, app, bridge }, { package_start: { ok: { success: true } } });
    await page.clock.pauseAt(new Date(START.getTime() + 60_000));
    await page.locator('[data-package="Notes"] [title="Start"]').click();
    await expect.poll(async () => (await bridge.calls((cmd) => cmd === 'package_list_installed')).length).toBe(2);
    await expect(page.locator('.confirm-dialog')).toHaveCount(0);
  });

  test('while the lists load: no count and no empty list', async ({ page, app, bridge }) => {
    const gate = new Gate(page);
    await gate.install();
    bridge.answer('package_list_installed', INSTALLED);
    bridge.answer('package_list_server', OFFERED);
    await app.open('/app/packages');
    await gate.hold('package_list_installed');
    await gate.hold('package_list_server');
    await app.signIn();
    await expect(page.locator('[data-view="Packages"]')).toBeVisible();
    await expect(page.locator('.packages__stat-value')).toHaveText(['—', '—', '—']);
    await expect(page.locator('.packages__tab-count')).toHaveText(['—', '—']);
    await expect(page.locator('.packages__empty')).toHaveCount(0);
  });

  for (const [name, answer, state, words, detail] of [
    [
      'a rejected',
      { error: "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server" },
      'failed',
      'The device does not answer.',
      "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server",
    ],
    ['a refused', { ok: { success: false, error: { code: 105 } } }, 'refused', 'This account is not allowed to do this.', 'DSM error 105'],
    ["an ended session's", { ok: { success: false, error: { code: 106 } } }, 'session-ended', 'The session with the device has ended.', 'DSM error 106'],
  ]) {
    test(`${name} list says why, with no count and no claim that nothing is installed`, async ({ page, app, bridge }) => {
      bridge.answer('package_list_installed', answer);
      bridge.answer('package_list_server', OFFERED);
      await app.open('/app/packages');
      await app.signIn();
      await expect(page.locator('.device-state')).toHaveAttribute('data-device-state', state);
      await expect(page.locator('.device-state__words')).toHaveText(words);
      await expect(page.locator('.device-state__detail')).toHaveText(detail);
      await expect(page.getByTitle('Refresh').locator('svg')).not.toHaveClass(/animate-spin/);
      await expect(page.locator('.packages__empty')).toHaveCount(0);
      await expect(page.locator('.packages__stat-value')).toHaveText(['—', '—', '—']);
      await expect(page.locator('.packages__tab-count')).toHaveText(['—', '3']);
    });
  }
});
