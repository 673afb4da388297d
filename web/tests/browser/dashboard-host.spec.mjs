import { openOnRealCore } from './dashboard-host.mjs';
import { binariesPresent, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

// The Dashboard through tarvelo-host and the fake device's demo content.
test.describe('dashboard on the real core', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);

  let core;
  test.afterEach(async () => {
    await core?.close();
  });

  test('signed in to the demo device, the Dashboard shows its figures', async ({ page, pageServer }) => {
    core = await openOnRealCore(page);
    expect(core.login.ok).toMatchObject({ success: true, model: 'DS923+' });

    await page.goto(`${pageServer.url}/app`);
    await page.locator('.app-layout').waitFor();
    await page.evaluate((device) => window.__TARVELO_STORES__.connection.setState({ activeNas: device }), nas({ host: '127.0.0.1', model: 'DS923+' }));

    await expect(page.locator('.hero-card__name')).toHaveText('Synology DS923+');
    await expect(page.locator('.hero-card__nas-image')).toHaveAttribute('src', /DS923plus/);
    await expect(page.locator('.dashboard__device-select option')).toHaveText('demo-nas');
    const value = (label) => page.locator('.info-card__row', { hasText: label }).locator('.info-card__value');
    await expect(value('UPTIME')).toHaveText('14 Days, 6 Hours');
    await expect(value('SERIAL')).toHaveText('2260DEMO0001');
    await expect(value('TEMPERATURE')).toHaveText('38°C');
    await expect(value('DSM VERSION')).toHaveText(/^DSM 7\./);

    await expect(page.locator('.storage-vol-row__name')).toHaveText(['volume_1', 'volume_2']);
    await expect(page.locator('.disk-health__fs-badge')).toHaveText('BTRFS');
    await expect(page.locator('.disk-health__bay')).toHaveText(['Bay 1', 'Bay 2', 'Bay 3', 'Bay 4']);
    const packages = page.locator('.activity-table tbody tr');
    await expect(packages).toHaveCount(7);
    await expect(packages.first()).toHaveText('File Station1.4.2-1575Running');
    await expect(packages.filter({ hasText: 'Audio Station' })).toContainText('Stopped');

    // Rates near the demo's 1.26 MB/s in and 0.31 MB/s out: the total entry,
    // not the total and the interfaces added up.
    const legend = await page.locator('.network-chart__value').allTextContents();
    const [upload, download] = legend.map(Number);
    expect(download).toBeGreaterThan(900);
    expect(download).toBeLessThan(1_600);
    expect(upload).toBeGreaterThan(200);
    expect(upload).toBeLessThan(400);
    await expect(page.locator('.nas-login__status--error')).toHaveCount(0);
  });
});
