import { Gate, START } from './dashboard-fixtures.mjs';
import { expect, NOT_SIGNED_IN, test } from './lib/fixtures.mjs';

const PAUSED = new Date(START.getTime() + 3_600_000);
const NOW = Math.floor(PAUSED.getTime() / 1000);

const list = (containers) => ({ ok: { success: true, data: { containers } } });
const resources = (entries) => ({ ok: { success: true, data: { resources: entries } } });
const WEB = { name: 'web', image: 'nginx:1.27', status: 'running', up_time: NOW - 90_000 };
const DB = { Names: ['/db'], Image: 'postgres:16', State: 'exited' };

test.describe('docker', () => {
  let gate;

  test.beforeEach(async ({ page }) => {
    gate = new Gate(page);
    await gate.install();
    await page.clock.install({ time: START });
  });

  async function open({ page, app, bridge }, answers = {}) {
    bridge.answer('docker_list', answers.list ?? list([WEB, DB]));
    bridge.answer('docker_get_resource', answers.resources ?? resources([{ name: 'web', cpu: 2.875, memory: 1_073_741_825 }]));
    for (const [cmd, answer] of Object.entries(answers.more ?? {})) bridge.answer(cmd, answer);
    await app.open('/app/docker');
    await page.clock.pauseAt(PAUSED);
    await app.signIn();
    await expect(page.locator('[data-view="Docker"]')).toBeVisible();
  }

  const calls = async (bridge, name) => (await bridge.calls((cmd) => cmd === name)).length;

  test('at the smallest window the figures and badges of every row stand in columns', async ({ page, app, bridge }) => {
    await page.setViewportSize({ width: 960, height: 640 });
    const proxy = { name: 'proxy', image: 'nginx:1.27-alpine', status: 'running', up_time: NOW - 3_000 };
    await open(
      { page, app, bridge },
      {
        list: list([WEB, proxy, DB]),
        resources: resources([
          { name: 'web', cpu: 2.875, memory: 612_368_384 },
          { name: 'proxy', cpu: 0.1, memory: 14_680_064 },
        ]),
      },
    );
    await expect(page.locator('[data-container="proxy"] .docker-card__resource-value')).toHaveText(['0.1%', '14 MB']);
    const lefts = (selector) => page.locator(selector).evaluateAll((elements) => elements.map((element) => Math.round(element.getBoundingClientRect().left)));
    // Running and stopped rows alike, with two action buttons or one.
    const badges = await lefts('.docker-card__badge');
    expect(badges).toHaveLength(3);
    expect(new Set(badges).size, `badges at ${badges}`).toBe(1);
    // "584 MB" and "14 MB" start their figures in the same place.
    const figures = await page.locator('.docker-card').evaluateAll((cards) =>
      cards.flatMap((card) => {
        const figure = card.querySelector('.docker-card__resource');
        return figure ? [Math.round(figure.getBoundingClientRect().left)] : [];
      }),
    );
    expect(figures).toHaveLength(2);
    expect(new Set(figures).size, `CPU figures at ${figures}`).toBe(1);
  });

  test('lists containers with their state, uptime and figures', async ({ page, app, bridge }) => {
    await open({ page, app, bridge });
    const web = page.locator('[data-container="web"]');
    await expect(web.locator('.docker-card__image')).toHaveText('nginx:1.27');
    await expect(web.locator('.docker-card__uptime')).toHaveText('Up 1d 1h');
    await expect(web.locator('.docker-card__resource-value')).toHaveText(['2.9%', '1.0 GB']);
    await expect(web.locator('.docker-card__badge')).toHaveText('Running');
    await expect(page.locator('[data-container="db"] .docker-card__badge')).toHaveText('Stopped');
    await expect(page.locator('.docker__stat-value')).toHaveText(['2', '1', '1']);
    await expect(page.locator('.docker__section-label')).toHaveText(['Running (1)', 'Stopped (1)']);
    await page.getByPlaceholder('Search containers...').fill('POSTGRES');
    await expect(page.locator('.docker-card')).toHaveCount(1);
    await page.getByPlaceholder('Search containers...').fill('zzz');
    await expect(page.locator('.docker__empty')).toHaveText('No containers match your search');
  });

  test('polls every 10 s without overlapping, and stops when the view is left', async ({ page, app, bridge }) => {
    // The Dashboard it goes to at the end asks for its figures.
    await open({ page, app, bridge }, { more: { nas_get_system_info: NOT_SIGNED_IN } });
    await expect(page.locator('.docker-card')).toHaveCount(2);
    expect(await calls(bridge, 'docker_list')).toBe(1);
    await gate.hold('docker_list');
    await page.clock.runFor(10_000);
    await expect.poll(() => gate.heldCount()).toBe(1);
    await page.clock.runFor(20_000);
    expect(await calls(bridge, 'docker_list')).toBe(2);
    await gate.stopHolding('docker_list');
    await gate.releaseOne();
    await expect.poll(() => calls(bridge, 'docker_get_resource')).toBe(2);
    await page.clock.runFor(10_000);
    await expect.poll(() => calls(bridge, 'docker_list')).toBe(3);

    await page.locator('.sidebar__item', { hasText: 'Dashboard' }).click();
    await expect(page.locator('[data-view="Docker"]')).toHaveCount(0);
    await page.clock.runFor(20_000);
    expect(await calls(bridge, 'docker_list')).toBe(3);
  });

  test('drops a reply older than a load asked for since', async ({ page, app, bridge }) => {
    await open({ page, app, bridge });
    await expect(page.locator('.docker-card')).toHaveCount(2);
    await gate.hold('docker_list');
    await bridge.answerNow('docker_list', [list([WEB]), list([WEB, DB, { name: 'cache', status: 'running' }])]);
    await page.getByTitle('Refresh').click();
    await expect.poll(() => gate.heldCount()).toBe(1);
    await page.getByTitle('Refresh').click();
    await gate.stopHolding('docker_list');
    await gate.releaseOne();
    await expect(page.locator('.docker-card')).toHaveCount(3);
    expect(await calls(bridge, 'docker_list')).toBe(3);
  });

  test('start, stop and restart, with the reload 1.5 s after a success', async ({ page, app, bridge }) => {
    await open({ page, app, bridge }, { more: { docker_stop: { ok: { success: true } }, docker_start: { ok: { success: true } } } });
    await page.locator('[data-container="web"]').getByTitle('Stop').click();
    await expect.poll(() => bridge.calls((cmd) => cmd === 'docker_stop')).toEqual([{ cmd: 'docker_stop', args: { name: 'web' } }]);
    await expect(page.locator('[data-container="web"]').getByTitle('Restart')).toBeDisabled();
    await page.clock.runFor(1_500);
    await expect.poll(() => calls(bridge, 'docker_list')).toBe(2);
    await expect(page.locator('[data-container="web"]').getByTitle('Restart')).toBeEnabled();
    await page.locator('[data-container="db"]').getByTitle('Start').click();
    await expect.poll(() => calls(bridge, 'docker_start')).toBe(1);
  });

  test('shows the reasons of failed actions in the error box', async ({ page, app, bridge }) => {
    await open(
      { page, app, bridge },
      {
        more: {
          docker_restart: { error: 'Failed to stop container: {"error":{"code":1202},"success":false}' },
          docker_start: { ok: { success: false, error: { code: 1200 } } },
        },
      },
    );
    await page.locator('[data-container="web"]').getByTitle('Restart').click();
    await expect(page.locator('.docker__error')).toHaveText('Failed to restart "web": Failed to stop container: {"error":{"code":1202},"success":false}');
    await page.locator('[data-container="db"]').getByTitle('Start').click();
    await expect(page.locator('.docker__error')).toHaveText('Failed to start "db": {"code":1200}');
  });

  test('says plainly when Docker is missing or the account may not use it', async ({ page, app, bridge }) => {
    await open({ page, app, bridge }, { list: [{ ok: { success: false, error: { code: 109 } } }, list([WEB])] });
    await expect(page.getByText('Docker Not Available')).toBeVisible();
    await page.clock.runFor(10_000);
    await expect(page.locator('.docker-card')).toHaveCount(1);
    await bridge.answerNow('docker_list', { ok: { success: false, error: { code: 105 } } });
    await page.getByTitle('Refresh').click();
    await expect(page.locator('.device-state__words')).toHaveText('This account is not allowed to do this.');
    await expect(page.locator('.device-state__detail')).toHaveText('DSM error 105');
    await expect(page.locator('[data-view="Docker"]')).not.toContainText('Docker API error');
  });

  const statValues = (page) => page.locator('.docker__stat-value').allTextContents();

  test('while the first list loads: no count and no empty list', async ({ page, app, bridge }) => {
    bridge.answer('docker_list', list([]));
    bridge.answer('docker_get_resource', resources([]));
    await app.open('/app/docker');
    await page.clock.pauseAt(PAUSED);
    await gate.hold('docker_list');
    await app.signIn();
    await expect(page.locator('[data-view="Docker"]')).toBeVisible();
    expect(await statValues(page)).toEqual(['—', '—', '—']);
    await expect(page.locator('.docker__empty')).toHaveCount(0);
    await gate.releaseOne();
    await expect(page.locator('.docker__empty')).toHaveText('No Docker containers found');
    expect(await statValues(page)).toEqual(['0', '0', '0']);
  });

  for (const [why, answer, state, detail] of [
    ['refused', { ok: { success: false, error: { code: 105 } } }, 'refused', 'DSM error 105'],
    ['met by an ended session', { ok: { success: false, error: { code: 119 } } }, 'session-ended', 'DSM error 119'],
    [
      'not answered',
      { error: "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server" },
      'failed',
      "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server",
    ],
  ]) {
    test(`a first list ${why}: its reason alone, no count, no empty list`, async ({ page, app, bridge }) => {
      await open({ page, app, bridge }, { list: answer });
      await expect(page.locator('.device-state')).toHaveAttribute('data-device-state', state);
      await expect(page.locator('.device-state__detail')).toHaveText(detail);
      expect(await statValues(page)).toEqual(['—', '—', '—']);
      await expect(page.locator('.docker__empty')).toHaveCount(0);
      await expect(page.getByText('Docker Not Available')).toHaveCount(0);
    });
  }
});
