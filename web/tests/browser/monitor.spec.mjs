import { Gate, network, START, systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

const INFO = 'nas_get_system_info';
const PAUSED = new Date(START.getTime() + 3_600_000);

// The Resource Monitor on the fake bridge with a fake clock.
test.describe('resource monitor', () => {
  let gate;

  test.beforeEach(async ({ page }) => {
    gate = new Gate(page);
    await gate.install();
    await page.clock.install({ time: START });
  });

  async function openMonitor({ page, app, bridge }, answer, { hold = false } = {}) {
    bridge.answer(INFO, answer);
    await app.open('/app/monitor');
    await page.clock.pauseAt(PAUSED);
    if (hold) await gate.hold(INFO);
    await app.signIn();
    await expect(page.locator('.resmon')).toBeVisible();
  }

  const infoCalls = async (bridge) => (await bridge.calls((cmd) => cmd === INFO)).length;
  const gauge = (page, label) => page.locator('.gauge-card', { hasText: label });
  const details = (card) =>
    card
      .locator('.gauge-card__detail')
      .evaluateAll((rows) =>
        rows.map((row) => [row.querySelector('.gauge-card__detail-label').textContent, row.querySelector('.gauge-card__detail-value').textContent]),
      );
  const chart = (page, title) => page.locator('.mini-chart', { hasText: title });

  test('shows only the loading block until the first answer', async ({ page, app, bridge }) => {
    await openMonitor({ page, app, bridge }, { ok: systemInfo() }, { hold: true });
    await expect(page.locator('.resmon__loading')).toHaveText('Loading Resource Monitor...');
    await expect(page.locator('.resmon__loading svg')).toHaveClass(/animate-spin/);
    await expect(page.locator('.resmon__header')).toHaveCount(0);

    await gate.releaseOne();
    await expect(page.locator('.resmon__loading')).toHaveCount(0);
    await expect(page.locator('.resmon__heading')).toHaveText('Resource Monitor');
    await expect(page.getByTitle('Refresh').locator('svg')).not.toHaveClass(/animate-spin/);
  });

  test('a reply in the shapes devices send fills gauges, charts and sections', async ({ page, app, bridge }) => {
    await openMonitor({ page, app, bridge }, { ok: systemInfo() });

    await expect(gauge(page, 'CPU').locator('.gauge-card__value')).toHaveText('21.0%');
    expect(await details(gauge(page, 'CPU'))).toEqual([
      ['User', '15.0%'],
      ['System', '6.0%'],
      ['Idle', '79.0%'],
    ]);
    await expect(gauge(page, 'Memory').locator('.gauge-card__value')).toHaveText('38.7%');
    // Swap in use is what the device does not list as available.
    expect(await details(gauge(page, 'Memory'))).toEqual([
      ['Used', '1.5 GB'],
      ['Total', '3.8 GB'],
      ['Cached', '1.7 GB'],
      ['Buffer', '39.1 MB'],
      ['Swap', '512.0 MB / 2.0 GB'],
    ]);

    // One answer: one point at the right edge of every chart. The network
    // figures are rates already, so the first answer charts them too.
    await expect(chart(page, 'CPU Usage').locator('.mini-chart__value')).toHaveText('21.0%');
    await expect(chart(page, 'CPU Usage').locator('polyline')).toHaveAttribute('points', '200,39.5');
    await expect(chart(page, 'CPU Usage').locator('linearGradient')).toHaveAttribute('id', 'grad-CPUUsage');
    await expect(chart(page, 'RAM Usage').locator('.mini-chart__value')).toHaveText('38.7%');
    const io = chart(page, 'Network I/O');
    await expect(io.locator('.mini-chart__label')).toHaveText(['150.0 KB/s', '50.0 KB/s']);
    await expect(io.locator('.mini-chart__line--download')).toHaveAttribute('points', '200,6.522');
    await expect(io.locator('.mini-chart__line--upload')).toHaveAttribute('points', '200,35.507');

    await expect(page.locator('.resmon__net-name')).toHaveText(['total', 'eth0', 'eth1']);
    await expect(page.locator('.resmon__net-rx')).toHaveText(['RX 150.0 KB/s', 'RX 100.0 KB/s', 'RX 50.0 KB/s']);
    await expect(page.locator('.resmon__net-tx')).toHaveText(['TX 50.0 KB/s', 'TX 50.0 KB/s', 'TX 0 B/s']);

    // Bytes per second from the drive list under `disk.disk`.
    await expect(page.locator('.resmon__disk-name')).toHaveText(['sata1', 'sata2']);
    await expect(page.locator('.resmon__disk-stat-value')).toHaveText(['2.0 MB/s', '512.0 KB/s', '0 B/s', '4.0 KB/s']);
    await expect(page.locator('.resmon__busy-text')).toHaveText(['37% busy', '0% busy']);
    await expect(page.locator('.resmon__busy-fill').first()).toHaveAttribute('style', /width: 37%/);

    const volumes = page.locator('.vol-card');
    await expect(volumes.locator('.vol-card__name')).toHaveText(['/volume1', '/volume2']);
    await expect(volumes.locator('.vol-card__status')).toHaveText(['normal', 'degraded']);
    await expect(volumes.nth(1).locator('.vol-card__status')).toHaveClass(/vol-card__status--degraded/);
    await expect(volumes.locator('.vol-card__info')).toHaveText(['2.9 TB / 4.0 TB72.0%', '972.8 GB / 1.0 TB95.0%']);
    await expect(volumes.locator('.vol-card__raid')).toHaveText(['btrfs', 'ext4']);
    // 72 % is still green here (the card turns amber above 75), 95 % red.
    await expect(volumes.nth(0).locator('.vol-card__percent')).toHaveCSS('color', 'rgb(74, 222, 128)');
    await expect(volumes.nth(1).locator('.vol-card__percent')).toHaveCSS('color', 'rgb(239, 68, 68)');

    const disks = page.locator('.resmon__phys-card');
    await expect(disks.locator('.resmon__phys-name')).toHaveText(['Drive 1', 'Drive 2']);
    await expect(disks.nth(0).locator('.resmon__phys-status')).toHaveClass(/resmon__phys-status--normal/);
    await expect(disks.nth(1).locator('.resmon__phys-status')).toHaveClass(/resmon__phys-status--warning/);
    await expect(disks.locator('.resmon__phys-model')).toHaveText(['ST8000VN004-3CP101', 'WD80EFPX']);
    await expect(disks.locator('.resmon__phys-size')).toHaveText(['7.3 TB', '7.3 TB']);
    await expect(disks.locator('.resmon__phys-temp')).toHaveText(['34°C', '58°C']);
    await expect(disks.nth(1).locator('.resmon__phys-temp')).toHaveClass(/resmon__phys-temp--hot/);
    await expect(disks.locator('.resmon__phys-smart')).toHaveText(['S.M.A.R.T. normal', 'S.M.A.R.T. abnormal']);
    await expect(disks.nth(0).locator('.resmon__phys-smart')).toHaveClass(/resmon__phys-smart--ok/);
    await expect(disks.nth(1).locator('.resmon__phys-smart')).toHaveClass(/resmon__phys-smart--warn/);
  });

  test('polls every 5 s, charts each answer, and leaving the view stops the timer', async ({ page, app, bridge }) => {
    await openMonitor({ page, app, bridge }, [
      { ok: systemInfo({ utilization: { cpu: { user_load: 10, system_load: 0 }, network: network(1_024, 512) } }) },
      { ok: systemInfo({ utilization: { cpu: { user_load: 50, system_load: 0 }, network: network(2_048, 1_024) } }) },
      { ok: systemInfo({ utilization: { cpu: { user_load: 95, system_load: 0 }, network: network(512, 0) } }) },
    ]);
    const cpuLine = chart(page, 'CPU Usage').locator('polyline');
    await expect(cpuLine).toHaveAttribute('points', '200,45');

    await page.clock.runFor(4_999);
    expect(await infoCalls(bridge)).toBe(1);
    await page.clock.runFor(1);
    await expect(cpuLine).toHaveAttribute('points', '196.61,45 200,25');

    await page.clock.runFor(5_000);
    await expect(cpuLine).toHaveAttribute('points', '193.22,45 196.61,25 200,2.5');
    // A falling rate is charted as it is, never as a negative difference.
    const io = chart(page, 'Network I/O');
    await expect(io.locator('.mini-chart__label')).toHaveText(['512 B/s', '0 B/s']);
    await expect(io.locator('.mini-chart__line--upload')).toHaveAttribute('points', /^193\.22,\S+ 196\.61,\S+ 200,50$/);
    // The gauge turns red above 90.
    await expect(gauge(page, 'CPU').locator('.gauge-card__value')).toHaveCSS('color', 'rgb(239, 68, 68)');
    expect(await infoCalls(bridge)).toBe(3);

    await page.evaluate(() => {
      history.pushState({}, '', '/app/settings');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    await expect(page.locator('.resmon')).toHaveCount(0);
    await page.clock.runFor(60_000);
    expect(await infoCalls(bridge)).toBe(3);
  });

  test('no second call while one is still waiting, from the timer or from Refresh', async ({ page, app, bridge }) => {
    await openMonitor({ page, app, bridge }, { ok: systemInfo() }, { hold: true });
    await gate.releaseOne();
    await expect(page.locator('.resmon__header')).toBeVisible();

    await page.clock.runFor(5_000);
    await expect.poll(() => gate.heldCount()).toBe(1);
    await page.clock.runFor(120_000);
    await page.getByTitle('Refresh').click();
    expect(await infoCalls(bridge)).toBe(2);

    await gate.stopHolding(INFO);
    await gate.releaseOne();
    await expect(chart(page, 'CPU Usage').locator('polyline')).toHaveAttribute('points', '196.61,39.5 200,39.5');
    await page.getByTitle('Refresh').click();
    await expect.poll(() => infoCalls(bridge)).toBe(3);
  });

  test('a rejection says what it means beside the last data and samples; the next answer clears it', async ({ page, app, bridge }) => {
    await openMonitor({ page, app, bridge }, [{ ok: systemInfo() }, { error: 'Not connected' }, { ok: systemInfo() }, { error: '' }]);
    const notice = page.locator('.device-state');
    await expect(notice).toHaveCount(0);

    await page.clock.runFor(5_000);
    await expect(notice).toHaveAttribute('data-device-state', 'session-ended');
    await expect(notice.getByRole('button', { name: 'Sign in again' })).toBeVisible();
    await expect(gauge(page, 'CPU').locator('.gauge-card__value')).toHaveText('21.0%');
    await expect(chart(page, 'CPU Usage').locator('polyline')).toHaveAttribute('points', '200,39.5');

    await page.clock.runFor(5_000);
    await expect(notice).toHaveCount(0);
    await expect(chart(page, 'CPU Usage').locator('polyline')).toHaveAttribute('points', '196.61,39.5 200,39.5');

    await page.clock.runFor(5_000);
    await expect.poll(() => infoCalls(bridge)).toBe(4);
    await expect(notice).toHaveAttribute('data-device-state', 'failed');
    await expect(notice.locator('.device-state__detail')).toHaveText('No reason was given');
  });

  test('a device that is gone before the first answer: its reason and no gauge at all', async ({ page, app, bridge }) => {
    const down = "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server";
    bridge.answer('nas_get_log_status', { error: down });
    await openMonitor({ page, app, bridge }, { ok: { dsm: null, packages: null, storage: null, utilization: null } });
    await expect(page.locator('.device-state__words')).toHaveText('The device does not answer.');
    await expect(page.locator('.device-state__detail')).toHaveText(down);
    await expect(page.locator('.gauge-card')).toHaveCount(0);
    await expect(page.locator('.resmon__heading')).toHaveText('Resource Monitor');
  });

  test('null members: not read, no zero, no storage sections, no swap row', async ({ page, app, bridge }) => {
    await openMonitor({ page, app, bridge }, [
      { ok: { ...systemInfo(), storage: null, utilization: null } },
      { ok: systemInfo({ utilization: { memory: { total_real: 1_000_000, avail_real: 500_000, buffer: 0, cached: 0, total_swap: 0, avail_swap: 0 } } }) },
    ]);
    await expect(page.locator('.resmon__empty')).toHaveText(['Network use could not be read', 'Disk activity could not be read', 'Storage could not be read']);
    await expect(page.locator('.resmon__section--volumes')).toHaveCount(0);
    await expect(page.locator('.resmon__section--disks')).toHaveCount(0);
    await expect(page.locator('.gauge-card__value')).toHaveText(['—', '—']);
    expect((await details(gauge(page, 'CPU'))).map(([, value]) => value)).toEqual(['—', '—', '—']);
    await expect(chart(page, 'CPU Usage').locator('polyline')).toHaveCount(0);

    await page.clock.runFor(5_000);
    await expect(gauge(page, 'Memory').locator('.gauge-card__value')).toHaveText('50.0%');
    expect((await details(gauge(page, 'Memory'))).map(([label]) => label)).toEqual(['Used', 'Total', 'Cached', 'Buffer']);
  });
});
