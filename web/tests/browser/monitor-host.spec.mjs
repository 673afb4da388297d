import { START } from './dashboard-fixtures.mjs';
import { openOnRealCore } from './dashboard-host.mjs';
import { binariesPresent, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

// The Resource Monitor through tarvelo-host and the fake device's demo content.
test.describe('resource monitor on the real core', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);

  let core;
  test.afterEach(async () => {
    await core?.close();
  });

  test('signed in to the demo device, the monitor charts two polls and lists its devices', async ({ page, pageServer }) => {
    core = await openOnRealCore(page);
    expect(core.login.ok).toMatchObject({ success: true });
    await page.clock.install({ time: START });

    await page.goto(`${pageServer.url}/app/monitor`);
    await page.locator('.app-layout').waitFor();
    // From here on only the test moves the page's time.
    await page.clock.pauseAt(new Date(START.getTime() + 3_600_000));
    await page.evaluate((device) => window.__TARVELO_STORES__.connection.setState({ activeNas: device }), nas());

    await expect(page.locator('.resmon__heading')).toHaveText('Resource Monitor');
    await expect(page.locator('.resmon__net-name')).toHaveText(['total', 'eth0', 'eth1']);
    await expect(page.locator('.resmon__disk-name')).toHaveText(['sata1', 'sata2', 'sata3', 'nvme0n1']);
    await expect(page.locator('.vol-card__name')).toHaveText(['/volume1', '/volume2']);
    await expect(page.locator('.vol-card__status')).toHaveText(['normal', 'attention']);
    await expect(page.locator('.resmon__phys-name')).toHaveText(['Drive 1', 'Drive 2', 'Drive 3', 'Cache device 1']);
    await expect(page.locator('.gauge-card', { hasText: 'Memory' })).toContainText('Swap');
    const points = (title) => page.locator('.mini-chart', { hasText: title }).locator('polyline').first().getAttribute('points');
    expect((await points('CPU Usage')).split(' ')).toHaveLength(1);
    expect((await points('Network I/O')).split(' ')).toHaveLength(1);

    await page.clock.runFor(5_000);
    await expect.poll(async () => (await points('CPU Usage')).split(' ').length).toBe(2);
    expect((await points('Network I/O')).split(' ')).toHaveLength(2);
    await expect(page.locator('.resmon__error')).toHaveCount(0);
  });
});
