import { expect, nas, test } from './lib/fixtures.mjs';
import { openPage, signInToDemoDevice, startDeviceAndCore } from './log-center-device.mjs';
import { binariesPresent, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';

/** Every card as [title, [[label, value, value class], ...]]. */
function readCards(page) {
  return page.locator('.nas-acc-card').evaluateAll((cards) =>
    cards.map((card) => [
      card.querySelector('.nas-acc-card__title').textContent,
      [...card.querySelectorAll('.nas-acc-row')].map((row) => {
        const value = row.children[1];
        return [row.querySelector('.nas-acc-label').textContent, value.textContent, value.className];
      }),
    ]),
  );
}

async function rowValue(page, label) {
  const row = page.locator('.nas-acc-row').filter({ has: page.locator('.nas-acc-label', { hasText: new RegExp(`^${label}$`) }) });
  return row.locator(':scope > :nth-child(2)');
}

test.describe('NAS Account', () => {
  test('summarises the active device and the saved list in four cards, sending no command', async ({ page, app, bridge }) => {
    await page.clock.install({ time: new Date('2026-12-15T09:00:00Z') });
    await app.open('/app/settings');
    // Without passwords the start-up check of the saved devices passes them by.
    const saved = ['a', 'b', 'c'].map((id) => nas({ id, password: '' }));
    const pin = Array.from({ length: 32 }, (_, index) => (index * 7 + 16).toString(16).toUpperCase().padStart(2, '0')).join(':');
    await app.setStore({
      activeNas: nas({ is_admin: false, protocol: '', model: null, serial: '', certificate_sha256: pin }),
      connections: saved,
    });
    await expect(page.locator('.nas-account__header')).toHaveText('NAS Account');
    await expect(page.locator('.nas-account__header svg')).toHaveAttribute('width', '20');
    expect(await readCards(page)).toEqual([
      [
        ' Connection',
        [
          ['Status', '● Online', 'nas-acc-badge online'],
          ['Host', '127.0.0.1:5001', 'nas-acc-value nas-acc-value--mono'],
          ['Protocol', 'HTTPS', 'nas-acc-value'],
          ['Certificate', pin, 'nas-acc-value nas-acc-value--mono'],
          ['Device Name', 'Vault', 'nas-acc-value'],
        ],
      ],
      [
        ' User',
        [
          ['Username', 'admin', 'nas-acc-value nas-acc-value--accent'],
          ['Role', '👤 User', 'nas-acc-badge user'],
          ['App Mode', 'Local desktop', 'nas-acc-value'],
        ],
      ],
      [
        ' Device',
        [
          ['Model', '—', 'nas-acc-value'],
          ['DSM Version', 'DSM 7.2.2-72806', 'nas-acc-value'],
          ['Serial', '—', 'nas-acc-value nas-acc-value--mono'],
        ],
      ],
      [
        ' Overview',
        [
          ['Total NAS Devices', '3', 'nas-acc-value'],
          ['App Version', 'v2.1.0', 'nas-acc-value nas-acc-value--accent'],
          ['Platform', 'Linux', 'nas-acc-value'],
        ],
      ],
    ]);
    await expect(page.locator('.nas-acc-card__title svg')).toHaveCount(4);
    await page.clock.runFor(60_000);
    const commands = (await bridge.calls()).map((call) => call.cmd);
    expect(commands.filter((cmd) => cmd !== 'secure_load')).toEqual([]);
  });

  test('follows the connection store as it changes', async ({ page, app }) => {
    await app.open('/app/settings');
    // Without a password the start-up check of the saved devices passes it by.
    await app.setStore({ activeNas: nas({ status: 'online', is_admin: true, protocol: 'http' }), connections: [nas({ password: '' })] });
    await expect(await rowValue(page, 'Status')).toHaveText('● Online');
    await expect(await rowValue(page, 'Role')).toHaveText('🛡 Admin');
    await expect(await rowValue(page, 'Role')).toHaveClass('nas-acc-badge admin');
    await expect(await rowValue(page, 'Protocol')).toHaveText('HTTP');

    await app.setStore({ activeNas: nas({ status: 'offline', model: 'DS1821+' }), connections: [] });
    await expect(await rowValue(page, 'Status')).toHaveText('○ Offline');
    await expect(await rowValue(page, 'Status')).toHaveClass('nas-acc-badge offline');
    await expect(await rowValue(page, 'Model')).toHaveText('DS1821+');
    await expect(await rowValue(page, 'Total NAS Devices')).toHaveText('0');
  });

  for (const [width, columns] of [
    [1280, 2],
    [700, 1],
  ]) {
    test(`the cards stand in ${columns} column(s) in a ${width} px window`, async ({ page, app }) => {
      await page.setViewportSize({ width, height: 800 });
      await app.open('/app/settings');
      await app.signIn();
      const grid = page.locator('.nas-account__grid');
      await expect(grid).toBeVisible();
      const tracks = await grid.evaluate((element) => getComputedStyle(element).gridTemplateColumns.split(' ').length);
      expect(tracks).toBe(columns);
    });
  }
});

test.describe('NAS Account through the native core', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);

  let running;
  test.afterEach(async () => {
    await running?.close();
  });

  test('after a sign-in to the fake device the cards show what the device reported', async ({ page, pageServer }) => {
    running = await startDeviceAndCore(page);
    await openPage(page, `${pageServer.url}/app/settings`);
    expect(await signInToDemoDevice(page, running.port)).toBe(true);
    const commandsAtSignIn = running.calls.length;

    await expect(page.locator('.nas-account__grid')).toBeVisible();
    await expect(await rowValue(page, 'Status')).toHaveText('● Online');
    await expect(await rowValue(page, 'Host')).toHaveText(`127.0.0.1:${running.port}`);
    await expect(await rowValue(page, 'Protocol')).toHaveText('HTTPS');
    await expect(await rowValue(page, 'Device Name')).toHaveText('Demo NAS');
    await expect(await rowValue(page, 'Username')).toHaveText('demo');
    await expect(await rowValue(page, 'Role')).toHaveText('🛡 Admin');
    await expect(await rowValue(page, 'Model')).toHaveText('DS923+');
    await expect(await rowValue(page, 'DSM Version')).not.toHaveText('—');
    await expect(await rowValue(page, 'Total NAS Devices')).toHaveText('1');
    // The view itself asks the device nothing.
    expect(running.calls.slice(commandsAtSignIn).filter((cmd) => !cmd.startsWith('secure_'))).toEqual([]);
  });
});
