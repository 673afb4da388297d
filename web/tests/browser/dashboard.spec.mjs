import { Gate, network, packageList, START, systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

const INFO = 'nas_get_system_info';
const PAUSED = new Date(START.getTime() + 3_600_000);

// The Dashboard on the fake bridge with a fake clock: the page's time moves
// only when a test moves it, so every poll is one the test asked for.
test.describe('dashboard', () => {
  let gate;

  test.beforeEach(async ({ page }) => {
    gate = new Gate(page);
    await gate.install();
    await page.clock.install({ time: START });
  });

  async function openDashboard({ page, app, bridge }, answer, login = {}) {
    bridge.answer(INFO, answer);
    await app.open('/app');
    await page.clock.pauseAt(PAUSED);
    await app.signIn({ login });
    await expect(page.locator('.dashboard')).toBeVisible();
  }

  const infoCalls = async (bridge) => (await bridge.calls((cmd) => cmd === INFO)).length;
  const infoRow = (page, label) => page.locator('.info-card__row', { hasText: label }).locator('.info-card__value');

  test('before the first answer: no figures, loading texts, the active device, a spinning Refresh', async ({ page, app, bridge }) => {
    bridge.answer(INFO, { ok: systemInfo() });
    await app.open('/app');
    await page.clock.pauseAt(PAUSED);
    await gate.hold(INFO);
    await app.signIn();

    await expect(page.locator('.gauge__percent')).toHaveText(['—', '—']);
    await expect(page.locator('.network-chart__value')).toHaveText(['—', '—']);
    await expect(page.locator('.storage-capacity__percent')).toHaveText('—');
    await expect(page.locator('.hero-card__badge')).toHaveText('UNKNOWN');
    await expect(infoRow(page, 'STATUS')).toHaveText('CHECKING');
    await expect(page.locator('.dashboard__memory .gauge__sub-label')).toHaveText('— / — GB');
    await expect(page.locator('.storage-capacity__empty')).toHaveText('Loading...');
    await expect(page.locator('.disk-health__empty')).toHaveText('Loading...');
    await expect(page.locator('.activity-table__empty')).toHaveText('Loading...');
    await expect(page.locator('.hero-card__name')).toHaveText('Synology DS920+');
    await expect(infoRow(page, 'DSM VERSION')).toHaveText('DSM 7.2.2-72806');
    await expect(page.locator('.dashboard__device-select option')).toHaveText('Vault');
    await expect(page.getByTitle('Refresh').locator('svg')).toHaveClass(/animate-spin/);
    await expect(page.locator('.network-chart__bar--up')).toHaveCount(30);

    await gate.releaseOne();
    await expect(page.locator('.gauge__percent')).toHaveText(['21%', '39%']);
    await expect(page.getByTitle('Refresh').locator('svg')).not.toHaveClass(/animate-spin/);
    await expect(page.locator('.hero-card__name')).toHaveText('Synology DS1522+');
  });

  test('at the smallest window a fresh history draws its 30 bars inside the network card', async ({ page, app, bridge }) => {
    await page.setViewportSize({ width: 960, height: 640 });
    await openDashboard({ page, app, bridge }, { ok: systemInfo() });
    await expect(page.locator('.network-chart__bar--up').last()).toHaveAttribute('style', /height: 100%/);
    const { card, bars } = await page.evaluate(() => {
      const box = (element) => {
        const { left, right } = element.getBoundingClientRect();
        return { left, right };
      };
      const cardElement = document.querySelector('.dashboard__network');
      const padding = parseFloat(getComputedStyle(cardElement).paddingRight);
      const frame = box(cardElement);
      return {
        card: { left: frame.left + padding, right: frame.right - padding },
        bars: [...document.querySelectorAll('.network-chart__bar--up')].map(box),
      };
    });
    expect(bars).toHaveLength(30);
    // The newest bar, the only tall one, stands inside the card, not on its border.
    expect(bars.at(-1).right).toBeLessThanOrEqual(card.right + 0.5);
    // The bars span the card's width, each at least 3 px wide, without overlapping.
    expect(bars[0].left).toBeGreaterThanOrEqual(card.left - 0.5);
    expect(bars.at(-1).right - bars[0].left).toBeGreaterThan(0.9 * (card.right - card.left));
    for (const [index, bar] of bars.entries()) {
      expect(bar.right - bar.left).toBeGreaterThanOrEqual(3);
      if (index > 0) expect(bar.left).toBeGreaterThanOrEqual(bars[index - 1].right - 0.01);
    }
  });

  test('three columns at every size: the cards of a row equally tall, the wide ones two columns and a gap', async ({ page, app, bridge }) => {
    await openDashboard({ page, app, bridge }, { ok: systemInfo() });
    await expect(page.locator('.activity-table tbody tr').first()).toBeVisible();
    // Each row of the design, as the columns its cards take.
    const rows = [
      [
        ['.hero-card', 2],
        ['.info-card', 1],
      ],
      [
        ['.dashboard__cpu', 1],
        ['.dashboard__memory', 1],
        ['.dashboard__network', 1],
      ],
      [
        ['.storage-capacity-card', 2],
        ['.disk-health-card', 1],
      ],
      [['.activity-card', 3]],
    ];
    for (const size of [
      { width: 960, height: 640 },
      { width: 1440, height: 900 },
    ]) {
      await page.setViewportSize(size);
      const boxes = await page.evaluate(
        (selectors) => {
          const box = (selector) => {
            const { x, y, width, height } = document.querySelector(selector).getBoundingClientRect();
            return { x, y, width, height };
          };
          return { grid: box('.dashboard__grid'), cards: Object.fromEntries(selectors.map((selector) => [selector, box(selector)])) };
        },
        rows.flat().map(([selector]) => selector),
      );
      const gap = 12;
      const column = (boxes.grid.width - 2 * gap) / 3;
      let top = boxes.grid.y;
      for (const row of rows) {
        const first = boxes.cards[row[0][0]];
        let left = boxes.grid.x;
        for (const [selector, span] of row) {
          const card = boxes.cards[selector];
          expect(card.x, `${selector} at ${size.width}`).toBeCloseTo(left, 1);
          expect(card.y, `${selector} at ${size.width}`).toBeCloseTo(top, 1);
          expect(card.width, `${selector} at ${size.width}`).toBeCloseTo(span * column + (span - 1) * gap, 1);
          expect(card.height, `${selector} at ${size.width}`).toBeCloseTo(first.height, 1);
          left += card.width + gap;
        }
        top += first.height + gap;
      }
    }
  });

  test('at the smallest window the device card shows its version, uptime and serial whole', async ({ page, app, bridge }) => {
    await page.setViewportSize({ width: 960, height: 640 });
    const dsm = { uptime: 14 * 86_400 + 6 * 3_600, serial: '2260DEMO0012345' };
    await openDashboard({ page, app, bridge }, { ok: systemInfo({ dsm }) });
    await expect(infoRow(page, 'SERIAL')).toHaveText('2260DEMO0012345');
    const values = await page.locator('.info-card__value').evaluateAll((list) =>
      list.map((value) => ({
        text: value.textContent,
        cut: value.scrollWidth > value.clientWidth || value.scrollHeight > value.clientHeight + 1,
        right: value.getBoundingClientRect().right,
      })),
    );
    expect(values.slice(0, 4).map(({ text }) => text)).toEqual(['DSM 7.2.2-72806 Update 3', '14 Days, 6 Hours', '127.0.0.1', '2260DEMO0012345']);
    expect(values.filter(({ cut }) => cut)).toEqual([]);
    const card = await page.locator('.info-card').boundingBox();
    for (const { right } of values) expect(right).toBeLessThanOrEqual(card.x + card.width);
  });

  test('a reply in the shapes devices send fills every card', async ({ page, app, bridge }) => {
    await openDashboard({ page, app, bridge }, { ok: systemInfo() }, { host: '127.0.0.9' });

    await expect(page.locator('.hero-card__nas-image')).toHaveAttribute('alt', 'DS1522+');
    await expect(page.locator('.hero-card__nas-image')).toHaveAttribute('src', /DS1522plus/);
    await expect(page.locator('.hero-card__badge')).toHaveText('WARNING');
    await expect(page.locator('.dashboard__device-select option')).toHaveText('Vault');

    const rows = [
      ['DSM VERSION', 'DSM 7.2.2-72806 Update 3'],
      ['UPTIME', '3 Days, 5 Hours'],
      ['LAN IP', '127.0.0.9'],
      ['SERIAL', '2290QRT0042'],
      ['TEMPERATURE', '47°C'],
      ['STATUS', 'ONLINE'],
    ];
    for (const [label, value] of rows) await expect(infoRow(page, label)).toHaveText(value);

    // CPU: user + system. Memory: total less available, buffers and cache.
    await expect(page.locator('.gauge__percent')).toHaveText(['21%', '39%']);
    await expect(page.locator('.dashboard__cpu .gauge__sub-label')).toHaveText('DS1522+');
    await expect(page.locator('.dashboard__memory .gauge__sub-label')).toHaveText('1.5 / 4 GB');
    await expect(page.locator('.dashboard__cpu .gauge__value')).toHaveAttribute('stroke-dasharray', '63.336 238.264');

    // The device's "total" entry alone: 150 KB/s in, 50 KB/s out.
    await expect(page.locator('.network-chart__legend')).toHaveText('Upload 50 KB/sDownload 150 KB/s');
    await expect(page.locator('.network-chart__bar--up').last()).toHaveAttribute('style', /height: 100%/);
    await expect(page.locator('.network-chart__bar--up').first()).toHaveAttribute('style', /height: 3%/);

    await expect(page.locator('.storage-capacity__percent')).toHaveText('77%');
    await expect(page.locator('.storage-capacity__size')).toHaveText('3.8 TB / 5.0 TB');
    await expect(page.locator('.storage-vol-row__name')).toHaveText(['volume_1', 'volume_2']);
    await expect(page.locator('.storage-vol-row__size')).toHaveText(['2.9 TB / 4.0 TB', '973 GB / 1.0 TB']);
    await expect(page.locator('.storage-vol-row__fill').nth(0)).toHaveClass(/storage-vol-row__fill--amber/);
    await expect(page.locator('.storage-vol-row__fill').nth(1)).toHaveClass(/storage-vol-row__fill--red/);

    await expect(page.locator('.disk-health__fs-badge')).toHaveText('BTRFS');
    await expect(page.locator('.disk-health__bay')).toHaveText(['Bay 1', 'Bay 2']);
    await expect(page.locator('.disk-health__model')).toHaveText(['Seagate ST8000VN004-3CP101', 'WDC WD80EFPX']);
    await expect(page.locator('.disk-health__badge')).toHaveText(['Normal', 'warning']);
    await expect(page.locator('.disk-health__status-icon--warn')).toHaveCount(1);

    // Twelve packages: the first ten, every third one stopped.
    const packageRows = page.locator('.activity-table tbody tr');
    await expect(packageRows).toHaveCount(10);
    await expect(packageRows.first()).toHaveText('Package 11.0.0Running');
    await expect(packageRows.nth(2)).toHaveText('Package 31.2.0Stopped');
    await expect(packageRows.last().locator('td').first()).toHaveText('Package 10');
  });

  test('polls every 10 s, each answer adds a bar, and leaving the view stops the timer', async ({ page, app, bridge }) => {
    await openDashboard({ page, app, bridge }, [
      { ok: systemInfo({ utilization: { network: network(10_240, 10_240) } }) },
      { ok: systemInfo({ utilization: { network: network(20_480, 20_480) } }) },
      { ok: systemInfo({ utilization: { network: network(40_960, 0) } }) },
    ]);
    await expect(page.locator('.network-chart__legend')).toHaveText('Upload 10 KB/sDownload 10 KB/s');
    expect(await infoCalls(bridge)).toBe(1);

    await page.clock.runFor(9_999);
    expect(await infoCalls(bridge)).toBe(1);
    await page.clock.runFor(1);
    await expect.poll(() => infoCalls(bridge)).toBe(2);
    await expect(page.locator('.network-chart__legend')).toHaveText('Upload 20 KB/sDownload 20 KB/s');

    await page.clock.runFor(10_000);
    await expect(page.locator('.network-chart__legend')).toHaveText('Upload 0 KB/sDownload 40 KB/s');
    // Samples 20, 40, 40 at the right end; the largest sets the scale.
    const heights = await page.locator('.network-chart__bar--up').evaluateAll((bars) => bars.slice(-4).map((bar) => bar.style.height));
    expect(heights).toEqual(['3%', '50%', '100%', '100%']);
    expect(await infoCalls(bridge)).toBe(3);

    await app.setStore({ activeNas: null });
    await expect(page.locator('.dashboard')).toHaveCount(0);
    await page.clock.runFor(60_000);
    expect(await infoCalls(bridge)).toBe(3);
  });

  test('no second call while one is still waiting, from the timer or from Refresh', async ({ page, app, bridge }) => {
    bridge.answer(INFO, { ok: systemInfo() });
    await app.open('/app');
    await page.clock.pauseAt(PAUSED);
    await gate.hold(INFO);
    await app.signIn();
    await expect.poll(() => gate.heldCount()).toBe(1);

    // The native side may hold the session for minutes.
    await page.clock.runFor(120_000);
    await page.getByTitle('Refresh').click();
    expect(await infoCalls(bridge)).toBe(1);

    await gate.stopHolding(INFO);
    await gate.releaseOne();
    await expect(page.locator('.gauge__percent')).toHaveText(['21%', '39%']);
    await page.getByTitle('Refresh').click();
    await expect.poll(() => infoCalls(bridge)).toBe(2);
    await page.clock.runFor(10_000);
    await expect.poll(() => infoCalls(bridge)).toBe(3);
  });

  test('a rejection says what it means beside the last figures, the status follows it, and the next answer clears it', async ({ page, app, bridge }) => {
    await openDashboard({ page, app, bridge }, [
      { ok: systemInfo() },
      { error: "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server" },
      { error: '' },
      { ok: systemInfo({ utilization: { cpu: { user_load: 50, system_load: 10 } } }) },
    ]);
    const notice = page.locator('.device-state');
    await expect(page.locator('.gauge__percent')).toHaveText(['21%', '39%']);
    await expect(notice).toHaveCount(0);
    await expect(infoRow(page, 'STATUS')).toHaveText('ONLINE');

    await page.clock.runFor(10_000);
    await expect(notice.locator('.device-state__words')).toHaveText('The device does not answer.');
    await expect(notice.locator('.device-state__detail')).toHaveText(
      "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server",
    );
    await expect(infoRow(page, 'STATUS')).toHaveText('NO ANSWER');
    await expect(page.locator('.hero-card__badge')).toHaveText('UNKNOWN');
    await expect(page.locator('.gauge__percent')).toHaveText(['21%', '39%']);
    await expect(page.locator('.app-footer__connection')).toHaveText('Vault · offline');

    await page.clock.runFor(10_000);
    await expect(notice.locator('.device-state__words')).toHaveText('The request did not go through.');
    await expect(notice.locator('.device-state__detail')).toHaveText('No reason was given');

    await page.clock.runFor(10_000);
    await expect(notice).toHaveCount(0);
    await expect(page.locator('.gauge__percent')).toHaveText(['60%', '39%']);
    await expect(infoRow(page, 'STATUS')).toHaveText('ONLINE');
    await expect(page.locator('.app-footer__connection')).toHaveText('Vault · online');
  });

  const EMPTY = { dsm: null, packages: null, storage: null, utilization: null };

  // The command empties all four members alike for a device that is gone, one
  // that refuses the account and a session that ended; one read more tells them apart.
  for (const [why, probe, words, detail, status] of [
    [
      'a device that is gone',
      { error: "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server" },
      'The device does not answer.',
      "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server",
      'NO ANSWER',
    ],
    [
      'an account whose reads are refused',
      { ok: { success: false, error: { code: 105 } } },
      'This account is not allowed to do this.',
      'DSM error 105',
      'REFUSED',
    ],
    [
      'a session the device no longer knows',
      { ok: { success: false, error: { code: 119 } } },
      'The session with the device has ended.',
      'DSM error 119',
      'SIGNED OUT',
    ],
  ]) {
    test(`four empty members from ${why}: no zero, no health, the reason`, async ({ page, app, bridge }) => {
      bridge.answer('nas_get_log_status', probe);
      await openDashboard({ page, app, bridge }, { ok: EMPTY }, { model: 'DS920+', hostname: 'Vault', serial: 'FALLBACK1', dsm_version: 'DSM 7.1' });
      await expect(page.locator('.device-state__words')).toHaveText(words);
      await expect(page.locator('.device-state__detail')).toHaveText(detail);
      await expect(infoRow(page, 'STATUS')).toHaveText(status);
      await expect(page.locator('.hero-card__badge')).toHaveText('UNKNOWN');
      await expect(page.locator('.gauge__percent')).toHaveText(['—', '—']);
      await expect(page.locator('.network-chart__legend')).toHaveText('Upload — KB/sDownload — KB/s');
      await expect(page.locator('.storage-capacity__empty')).toHaveText('Storage could not be read');
      await expect(page.locator('.disk-health__empty')).toHaveText('Disks could not be read');
      await expect(page.locator('.activity-table__empty')).toHaveText('Packages could not be read');
      await expect(page.locator('.hero-card__name')).toHaveText('Synology DS920+');
      await expect(infoRow(page, 'DSM VERSION')).toHaveText('DSM 7.1');
      await expect(infoRow(page, 'SERIAL')).toHaveText('FALLBACK1');
    });
  }

  test('an ended session offers Sign in again, which signs in with the saved device and reads afresh', async ({ page, app, bridge }) => {
    bridge.answer('nas_get_log_status', { ok: { success: false, error: { code: 119 } } });
    bridge.answer('nas_login', {
      ok: {
        success: true,
        error: null,
        error_code: null,
        host: '127.0.0.1',
        port: 5001,
        use_https: true,
        model: 'DS920+',
        dsm_version: 'DSM 7.2',
        serial: null,
        hostname: null,
        is_admin: true,
        did: null,
      },
    });
    const device = nas();
    bridge.answer(INFO, [{ ok: EMPTY }, { ok: systemInfo() }]);
    await app.open('/app');
    await page.clock.pauseAt(PAUSED);
    await app.setStore({ activeNas: device, connections: [device] });
    await page.getByRole('button', { name: 'Sign in again' }).click();
    await expect(page.locator('.gauge__percent')).toHaveText(['21%', '39%']);
    await expect(page.locator('.device-state')).toHaveCount(0);
    const login = await bridge.calls((cmd) => cmd === 'nas_login');
    expect(login.map((call) => [call.args.request.address, call.args.request.username])).toEqual([['https://127.0.0.1:5001', 'admin']]);
  });

  test('members that are null say they were not read while the others show', async ({ page, app, bridge }) => {
    await openDashboard({ page, app, bridge }, { ok: { ...systemInfo(), utilization: null, packages: null } });
    await expect(page.locator('.gauge__percent')).toHaveText(['—', '—']);
    await expect(page.locator('.network-chart__legend')).toHaveText('Upload — KB/sDownload — KB/s');
    await expect(page.locator('.activity-table__empty')).toHaveText('Packages could not be read');
    await expect(page.locator('.storage-vol-row')).toHaveCount(2);
    await expect(infoRow(page, 'STATUS')).toHaveText('ONLINE');
  });

  const WELL = { volumes: [systemInfo().storage.volumes[0]], disks: [systemInfo().storage.disks[0]] };

  test('a full volume is no healthy device', async ({ page, app, bridge }) => {
    await openDashboard({ page, app, bridge }, { ok: systemInfo() });
    await expect(page.locator('.hero-card__badge')).toHaveText('WARNING');
    await expect(page.locator('.hero-card__badge')).toHaveAttribute('title', 'volume_2 is 95% full');
  });

  for (const [temperature, badge, warn] of [
    [61, 'WARNING', true],
    [60, 'HEALTHY', false],
  ]) {
    test(`temperature ${temperature} gives ${badge}`, async ({ page, app, bridge }) => {
      await openDashboard({ page, app, bridge }, { ok: systemInfo({ dsm: { temperature }, storage: WELL }) });
      await expect(page.locator('.hero-card__badge')).toHaveText(badge);
      if (warn) await expect(page.locator('.hero-card__badge')).toHaveClass(/hero-card__badge--warn/);
      else await expect(page.locator('.hero-card__badge')).not.toHaveClass(/hero-card__badge--warn/);
    });
  }

  test('an unknown model shows the server icon, and a device without packages the empty row', async ({ page, app, bridge }) => {
    await openDashboard({ page, app, bridge }, { ok: systemInfo({ dsm: { model: 'XY-1' }, packages: packageList(0) }) });
    await expect(page.locator('.hero-card__name')).toHaveText('Synology XY-1');
    await expect(page.locator('.hero-card__nas-image')).toHaveCount(0);
    await expect(page.locator('.hero-card__nas-placeholder')).toBeVisible();
    await expect(page.locator('.activity-table__empty')).toHaveText('No package data');
  });
});
