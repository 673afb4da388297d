import { expect, test } from './lib/fixtures.mjs';
import { openPage, signInToDemoDevice, startDeviceAndCore } from './log-center-device.mjs';
import { binariesPresent, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';

// The Log Center against the real native core and the fake device: the
// commands, the session and the device's replies are the real ones.
test.describe('Log Center through the native core', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);

  let running;
  test.afterEach(async () => {
    await running?.close();
  });

  async function open(page, pageServer, account) {
    running = await startDeviceAndCore(page);
    await openPage(page, `${pageServer.url}/app/logs`);
    expect(await signInToDemoDevice(page, running.port, account)).toBe(true);
    await expect(page.locator('.log-center')).toBeVisible();
    await expect(page.locator('.log-center__loading')).toHaveCount(0);
  }

  const statValue = (page, label) =>
    page
      .locator('.log-center__stat-card')
      .filter({ has: page.locator('.log-center__stat-label', { hasText: new RegExp(`^${label}$`) }) })
      .locator('.log-center__stat-value');

  test("an administrator sees the device's log and connections", async ({ page, pageServer }) => {
    await open(page, pageServer);
    await expect(statValue(page, 'Total Logs')).toHaveText('8');
    await expect(statValue(page, 'Connections')).toHaveText('3');
    await expect(statValue(page, 'Info')).toHaveText('5');
    await expect(statValue(page, 'Warnings')).toHaveText('2');
    await expect(statValue(page, 'Errors')).toHaveText('1');
    await expect(page.locator('.log-center__section-title')).toHaveText('Recent Logs (8)');
    const firstRow = page.locator('.log-center__table tbody tr').first();
    await expect(firstRow.locator('.log-badge')).toHaveText('Info');
    await expect(firstRow.locator('.log-center__cell-time')).toHaveText('2026/12/15 09:12:44');
    await expect(firstRow.locator('.log-center__cell-user')).toHaveText('demo');
    await expect(firstRow.locator('.log-center__cell-event')).toHaveText(/^User \[demo\] from \[127\.0\.0\.1\] signed in/);
    await expect(page.locator('.log-center__table .log-badge--error')).toHaveText(['Error']);

    await page.locator('.log-center__tab', { hasText: 'Connections' }).click();
    await expect(page.locator('.log-center__conn-user')).toHaveText(['demo', 'demo', 'twostep']);
    await expect(page.locator('.log-center__conn-detail').nth(1)).toHaveText('🌐 127.0.0.1 · SMB');

    await page.locator('.log-center__refresh').click();
    await expect.poll(() => running.calls.filter((cmd) => cmd === 'nas_get_logs').length).toBe(2);
    await expect(page.locator('.log-center__loading')).toHaveCount(0);
    await expect(page.locator('.log-center__conn-card')).toHaveCount(3);
    await page.locator('.log-center__tab', { hasText: 'Overview' }).click();
    await expect(statValue(page, 'Total Logs')).toHaveText('8');
  });

  test("the device's refusal of a non-administrator says so, shows in the debug text, and gives no count and no empty list", async ({ page, pageServer }) => {
    await open(page, pageServer, { username: 'guest', password: 'guest' });
    await expect(page.locator('.device-state')).toHaveAttribute('data-device-state', 'refused');
    await expect(page.locator('.device-state__detail')).toHaveText('DSM error 105');
    await expect(statValue(page, 'Total Logs')).toHaveText('—');
    await expect(page.locator('.log-center__empty')).toHaveCount(0);
    await page.locator('summary', { hasText: 'Debug: Raw API Response' }).click();
    const shown = JSON.parse(await page.locator('.log-center__debug').textContent());
    expect(shown).toEqual({ error: { code: 105 }, success: false });
  });
});
