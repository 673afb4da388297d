import { expect, nas, test } from './lib/fixtures.mjs';
import { CONNECTIONS, MIXED_LOGS, connectionItem, connectionReply, logItem, logReply, refusal } from './log-center-replies.mjs';

const LOG_ARGS = { offset: 0, limit: 200, logtype: '' };
const CONNECTION_ARGS = { offset: 0, limit: 50 };

// Holds the replies of the log commands until a test lets them through, so
// that loads can be caught while they wait. It wraps whichever bridge the page
// is given, whether that is set before or after this script runs.
function installReplyGate() {
  let inner = window.__TARVELO_INTERNALS__;
  const gate = {
    holding: false,
    held: [],
    release(index) {
      const [entry] = gate.held.splice(index, 1);
      entry.settle();
    },
  };
  window.__replyGate = gate;
  const wrapper = {
    invoke(cmd, args) {
      const answer = inner.invoke(cmd, args);
      if (!gate.holding || !cmd.startsWith('nas_get_')) return answer;
      return new Promise((resolve, reject) => {
        gate.held.push({ cmd, settle: () => answer.then(resolve, reject) });
      });
    },
  };
  Object.defineProperty(window, '__TARVELO_INTERNALS__', {
    configurable: true,
    get: () => wrapper,
    set: (bridge) => {
      inner = bridge;
    },
  });
}

const view = (page) => page.locator('.log-center');
const stat = (page, label) =>
  page.locator('.log-center__stat-card').filter({ has: page.locator('.log-center__stat-label', { hasText: new RegExp(`^${label}$`) }) });
const tab = (page, name) => page.locator('.log-center__tab', { hasText: new RegExp(`^${name}$`) });
const rows = (page) => page.locator('.log-center__table tbody tr');

async function statValues(page) {
  const values = {};
  for (const label of ['Total Logs', 'Connections', 'Info', 'Warnings', 'Errors']) {
    values[label] = await stat(page, label).locator('.log-center__stat-value').innerText();
  }
  return values;
}

async function tableRows(page) {
  return rows(page).evaluateAll((trs) =>
    trs.map((tr) => {
      const cells = [...tr.querySelectorAll('td')];
      return [cells[0].querySelector('.log-badge').className, ...cells.map((cell) => cell.textContent), cells[3].title];
    }),
  );
}

test.describe('Log Center', () => {
  test.use({ locale: 'en-US', timezoneId: 'UTC' });

  let consoleLines;
  let pageErrors;

  test.beforeEach(async ({ page, bridge }) => {
    consoleLines = [];
    pageErrors = [];
    page.on('console', async (message) => {
      if (!message.text().startsWith('[LogCenter]')) return;
      const values = await Promise.all(message.args().map((arg) => arg.jsonValue().catch(() => undefined)));
      consoleLines.push({ type: message.type(), values });
    });
    page.on('pageerror', (error) => pageErrors.push(error.message));
    bridge.answer('nas_get_logs', { ok: logReply(MIXED_LOGS, 7) });
    bridge.answer('nas_get_connections', { ok: connectionReply(CONNECTIONS, 3) });
  });

  test.afterEach(() => {
    expect(pageErrors).toEqual([]);
  });

  async function openView(page, app, { gate = false } = {}) {
    if (gate) await page.addInitScript(installReplyGate);
    await app.open('/app/logs');
    if (gate) await page.evaluate(() => (window.__replyGate.holding = true));
    await app.signIn();
    await expect(view(page)).toBeVisible();
  }

  const logCalls = (bridge) => bridge.calls((cmd) => cmd === 'nas_get_logs' || cmd === 'nas_get_connections');

  test('loads both lists together and shows the overview: counters, recent entries and the raw reply', async ({ page, app, bridge }) => {
    await openView(page, app);
    await expect(page.locator('.log-center__title')).toHaveText('Log Center');
    await expect(page.locator('.log-center__loading')).toHaveCount(0);
    expect(await logCalls(bridge)).toEqual([
      { cmd: 'nas_get_logs', args: LOG_ARGS },
      { cmd: 'nas_get_connections', args: CONNECTION_ARGS },
    ]);

    await expect(page.locator('.log-center__tab--active')).toHaveText('Overview');
    await expect(page.locator('.log-center__stat-label')).toHaveText(['Total Logs', 'Connections', 'Info', 'Warnings', 'Errors']);
    expect(await statValues(page)).toEqual({ 'Total Logs': '7', Connections: '3', Info: '3', Warnings: '2', Errors: '2' });
    await expect(page.locator('.log-center__section-title')).toHaveText('Recent Logs (7)');

    expect(await tableRows(page)).toEqual([
      [
        'log-badge log-badge--warn',
        'Warning',
        '2026/12/15 09:00:01',
        'admin',
        'Volume [1] is running low on free space.',
        'Volume [1] is running low on free space.',
      ],
      [
        'log-badge log-badge--error',
        'Error',
        '2026/12/15 08:59:00',
        'guest',
        'User [guest] failed to sign in to [DSM].',
        'User [guest] failed to sign in to [DSM].',
      ],
      ['log-badge log-badge--error', 'Critical', '2026/12/15 08:58:00', 'SYSTEM', 'Drive 2 has failed.', 'Drive 2 has failed.'],
      ['log-badge log-badge--warn', 'Warning', '2026/12/15 08:57:00', 'SYSTEM', 'Drive 1 is hot.', 'Drive 1 is hot.'],
      ['log-badge log-badge--info', 'Info', '2026/12/14 21:34:56', 'ines', '/photo/2026/trip/IMG_0042.jpg', '/photo/2026/trip/IMG_0042.jpg'],
      ['log-badge log-badge--info', 'Info', '', 'SYSTEM', 'An entry without a level or a time.', 'An entry without a level or a time.'],
      ['log-badge log-badge--info', 'Info', '2026/12/15 08:30:12', 'SYSTEM', 'System started to boot up.', 'System started to boot up.'],
    ]);
    await expect(page.locator('.log-center__table thead th')).toHaveText(['Level', 'Time', 'User', 'Event']);

    const disclosure = page.locator('details', { hasText: '🔍 Debug: Raw API Response' });
    await expect(disclosure).not.toHaveAttribute('open');
    await expect(disclosure.locator('.log-center__debug')).toBeHidden();
    await disclosure.locator('summary').click();
    await expect(disclosure.locator('.log-center__debug')).toBeVisible();
    const shown = await disclosure.locator('.log-center__debug').textContent();
    expect(shown).toBe(JSON.stringify(logReply(MIXED_LOGS, 7), null, 2));

    // The raw reply is for the disclosure only: the console gets no line of a read that was answered.
    expect(consoleLines).toEqual([]);
  });

  test('an entry known only by its epoch seconds shows the local date and time', async ({ page, app, bridge }) => {
    const epoch = 1_765_800_000;
    bridge.answer('nas_get_logs', {
      ok: logReply([
        { time_epoch: epoch, who: 'a' },
        { ut: epoch + 90, who: 'b' },
      ]),
    });
    await openView(page, app);
    const expected = await page.evaluate((seconds) => [seconds, seconds + 90].map((s) => new Date(s * 1000).toLocaleString()), epoch);
    await expect(page.locator('.log-center__cell-time')).toHaveText(expected);
  });

  test('with 250 entries on the device: the device total, 200 rows in System Logs, 20 in the overview', async ({ page, app, bridge }) => {
    const loaded = Array.from({ length: 200 }, (_, index) => logItem({ descr: `Entry ${index + 1}` }));
    bridge.answer('nas_get_logs', { ok: logReply(loaded, 250) });
    await openView(page, app);

    expect(await statValues(page)).toMatchObject({ 'Total Logs': '250', Info: '200', Warnings: '0', Errors: '0' });
    await expect(page.locator('.log-center__section-title')).toHaveText('Recent Logs (20)');
    await expect(rows(page)).toHaveCount(20);
    await expect(rows(page).last().locator('.log-center__cell-event')).toHaveText('Entry 20');

    await tab(page, 'System Logs').click();
    await expect(page.locator('.log-center__tab--active')).toHaveText('System Logs');
    await expect(page.locator('.log-center__caption')).toHaveText('System Logs250 items');
    await expect(page.locator('.log-center__pill')).toHaveText('250 items');
    await expect(rows(page)).toHaveCount(200);
    await expect(rows(page).first().locator('.log-center__cell-event')).toHaveText('Entry 1');
    await expect(rows(page).last().locator('.log-center__cell-event')).toHaveText('Entry 200');
    await expect(page.locator('.log-center details')).toHaveCount(0);
  });

  test('the connections tab shows one card per connection, with Unknown for a missing user', async ({ page, app }) => {
    await openView(page, app);
    await tab(page, 'Connections').click();
    await expect(page.locator('.log-center__pill')).toHaveText('3 active');
    const cards = page.locator('.log-center__conn-card');
    await expect(cards).toHaveCount(3);
    expect(
      await cards.evaluateAll((elements) =>
        elements.map((card) => ['avatar', 'user', 'detail', 'time'].map((part) => card.querySelector(`.log-center__conn-${part}`).textContent)),
      ),
    ).toEqual([
      ['A', 'admin', '🌐 127.0.0.1 · HTTP/HTTPS', '2026/12/15 09:12:44'],
      ['I', 'ines', '🌐 127.0.0.2 · SMB', '2026/12/15 08:55:10'],
      ['U', 'Unknown', '', '2026/12/15 07:40:02'],
    ]);
  });

  test('empty lists show their empty boxes, each with a closed debug disclosure of the raw reply', async ({ page, app, bridge }) => {
    bridge.answer('nas_get_logs', { ok: logReply([], 0) });
    bridge.answer('nas_get_connections', { ok: { success: true, data: { items: { not: 'a list' }, total: 0 } } });
    await openView(page, app);

    await expect(page.locator('.log-center__section-title')).toHaveText('Recent Logs (0)');
    await expect(page.locator('.log-center__empty')).toHaveText('📋No logs found');
    await expect(page.locator('.log-center__table')).toHaveCount(0);

    await tab(page, 'System Logs').click();
    await expect(page.locator('.log-center__empty')).toHaveText('📋No logs found');
    const logsDebug = page.locator('details', { hasText: 'Debug Response' });
    await expect(logsDebug).not.toHaveAttribute('open');
    await logsDebug.locator('summary').click();
    await expect(logsDebug.locator('.log-center__debug')).toHaveText(JSON.stringify(logReply([], 0), null, 2));

    await tab(page, 'Connections').click();
    await expect(page.locator('.log-center__empty')).toHaveText('🔌No active connections');
    await expect(page.locator('.log-center__pill')).toHaveText('0 active');
    const connectionsDebug = page.locator('details', { hasText: 'Debug Response' });
    await connectionsDebug.locator('summary').click();
    await expect(connectionsDebug.locator('.log-center__debug')).toContainText('"not": "a list"');
  });

  // A stopped device, an ended session and a refused read give no zero and no "No logs found".
  for (const [why, answer, state, words, detail] of [
    [
      'a stopped device',
      { error: "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server" },
      'failed',
      'The device does not answer.',
      "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server",
    ],
    ['an ended session', { ok: refusal(119) }, 'session-ended', 'The session with the device has ended.', 'DSM error 119'],
    ['a refused read', { ok: refusal(105) }, 'refused', 'This account is not allowed to do this.', 'DSM error 105'],
  ]) {
    test(`a first load met by ${why}: its reason, no count and no empty list`, async ({ page, app, bridge }) => {
      bridge.answer('nas_get_logs', answer);
      bridge.answer('nas_get_connections', answer);
      await openView(page, app);
      const notice = page.locator('.device-state');
      await expect(notice).toHaveAttribute('data-device-state', state);
      await expect(notice.locator('.device-state__detail')).toHaveText(detail);
      if (state !== 'session-ended') await expect(notice.locator('.device-state__words')).toHaveText(words);
      expect(await statValues(page)).toEqual({ 'Total Logs': '—', Connections: '—', Info: '—', Warnings: '—', Errors: '—' });
      await expect(page.locator('.log-center__section-title')).toHaveText('Recent Logs');
      await expect(page.locator('.log-center__empty')).toHaveCount(0);
      await tab(page, 'System Logs').click();
      await expect(page.locator('.log-center__pill')).toHaveText('— items');
      await expect(page.locator('.log-center__empty')).toHaveCount(0);
      await tab(page, 'Connections').click();
      await expect(page.locator('.log-center__pill')).toHaveText('— active');
      await expect(page.locator('.log-center__empty')).toHaveCount(0);
    });
  }

  test('a first load whose connections fail shows the logs, says why the connections are missing, and logs the failure', async ({ page, app, bridge }) => {
    bridge.answer('nas_get_connections', { error: 'Not connected' });
    await openView(page, app);
    await expect(page.locator('.log-center__loading')).toHaveCount(0);
    expect(await statValues(page)).toEqual({ 'Total Logs': '7', Connections: '—', Info: '3', Warnings: '2', Errors: '2' });
    await expect(page.locator('.device-state')).toHaveAttribute('data-device-state', 'session-ended');
    await expect(page.locator('.device-state').getByRole('button', { name: 'Sign in again' })).toBeVisible();

    await tab(page, 'Connections').click();
    await page.locator('summary', { hasText: 'Debug Response' }).click();
    await expect(page.locator('.log-center__debug')).toHaveText('null');

    await expect.poll(() => consoleLines.filter(({ type }) => type === 'error')).toEqual([{ type: 'error', values: ['[LogCenter] Error:', 'Not connected'] }]);
  });

  test('a refusal keeps the lists of the earlier load, says so and shows in the debug text; a rejection keeps the list it met and says so', async ({
    page,
    app,
    bridge,
  }) => {
    bridge.answer('nas_get_logs', [{ ok: logReply(MIXED_LOGS, 7) }, { ok: refusal(105) }, { error: 'Network error: connection refused' }]);
    bridge.answer('nas_get_connections', [{ ok: connectionReply(CONNECTIONS, 3) }, { ok: { success: true } }, { ok: connectionReply([]) }]);
    await openView(page, app);
    await expect(rows(page)).toHaveCount(7);

    await page.locator('.log-center__refresh').click();
    await expect.poll(async () => (await logCalls(bridge)).length).toBe(4);
    await expect(page.locator('.log-center__loading')).toHaveCount(0);
    expect(await statValues(page)).toEqual({ 'Total Logs': '7', Connections: '3', Info: '3', Warnings: '2', Errors: '2' });
    await expect(rows(page)).toHaveCount(7);
    await expect(page.locator('.device-state')).toHaveAttribute('data-device-state', 'refused');
    await expect(page.locator('.device-state__detail')).toHaveText('DSM error 105');
    await page.locator('summary', { hasText: '🔍 Debug: Raw API Response' }).click();
    const refusalText = JSON.stringify(refusal(105), null, 2);
    await expect(page.locator('.log-center__debug')).toHaveText(refusalText);

    await page.locator('.log-center__refresh').click();
    await expect.poll(async () => (await logCalls(bridge)).length).toBe(6);
    await expect
      .poll(() => consoleLines.filter(({ type }) => type === 'error').at(-1)?.values)
      .toEqual(['[LogCenter] Error:', 'Network error: connection refused']);
    await expect(page.locator('.log-center__loading')).toHaveCount(0);
    // The connections answered: they take their reply; the logs keep theirs and say why.
    expect(await statValues(page)).toMatchObject({ 'Total Logs': '7', Connections: '0' });
    await expect(page.locator('.device-state__words')).toHaveText('The device does not answer.');
    await page.locator('summary', { hasText: '🔍 Debug: Raw API Response' }).click();
    await expect(page.locator('.log-center__debug')).toHaveText(refusalText);
    await tab(page, 'Connections').click();
    await expect(page.locator('.log-center__conn-card')).toHaveCount(0);
    await expect(page.locator('.log-center__empty')).toHaveText('🔌No active connections');
  });

  test('while loading, a turning icon replaces the tab content and the tabs still switch', async ({ page, app, bridge }) => {
    await openView(page, app, { gate: true });
    const loading = page.locator('.log-center__loading');
    await expect(loading).toHaveText('Loading...');
    await expect(loading.locator('svg.spin')).toHaveCount(1);
    await expect(page.locator('.log-center__summary')).toHaveCount(0);
    await tab(page, 'Connections').click();
    await expect(page.locator('.log-center__tab--active')).toHaveText('Connections');
    await expect(loading).toBeVisible();

    // One call back is not enough: the view waits for both.
    await expect.poll(() => page.evaluate(() => window.__replyGate.held.length)).toBe(2);
    await page.evaluate(() => window.__replyGate.release(1));
    await expect(loading).toBeVisible();
    await page.evaluate(() => window.__replyGate.release(0));
    await expect(loading).toHaveCount(0);
    await expect(page.locator('.log-center__conn-card')).toHaveCount(3);
    expect((await logCalls(bridge)).length).toBe(2);
  });

  test('overlapping refreshes: a late older reply never replaces a newer one, and loading lasts until the last', async ({ page, app, bridge }) => {
    bridge.answer('nas_get_logs', [{ ok: logReply([logItem({ descr: 'first' })]) }, { ok: logReply([logItem({ descr: 'second' })]) }]);
    await openView(page, app, { gate: true });
    const held = () => page.evaluate(() => window.__replyGate.held.map((entry) => entry.cmd));
    await expect.poll(held).toEqual(['nas_get_logs', 'nas_get_connections']);
    await page.locator('.log-center__refresh').click();
    await expect.poll(held).toEqual(['nas_get_logs', 'nas_get_connections', 'nas_get_logs', 'nas_get_connections']);

    // The second load answers first.
    await page.evaluate(() => {
      window.__replyGate.release(3);
      window.__replyGate.release(2);
    });
    // The newer replies are delivered; the older pair still waits.
    await expect.poll(held).toEqual(['nas_get_logs', 'nas_get_connections']);
    await expect(page.locator('.log-center__loading')).toBeVisible();

    await page.evaluate(() => {
      window.__replyGate.release(1);
      window.__replyGate.release(0);
    });
    await expect(page.locator('.log-center__loading')).toHaveCount(0);
    await expect(page.locator('.log-center__cell-event')).toHaveText(['second']);
  });

  test('nothing polls: the view loads once per mount and again only on Refresh', async ({ page, app, bridge }) => {
    await page.clock.install({ time: new Date('2026-12-15T09:00:00Z') });
    await openView(page, app);
    await expect(rows(page)).toHaveCount(7);
    await page.clock.runFor(10 * 60_000);
    expect((await logCalls(bridge)).length).toBe(2);

    await page.locator('.log-center__refresh').click();
    await expect.poll(async () => (await logCalls(bridge)).length).toBe(4);
    await page.clock.runFor(10 * 60_000);
    expect((await logCalls(bridge)).length).toBe(4);
  });

  test('leaving while a load waits drops its replies; coming back starts afresh with a new load', async ({ page, app, bridge }) => {
    bridge.answer('nas_get_logs', [{ ok: logReply([logItem({ descr: 'abandoned' })]) }, { ok: logReply(MIXED_LOGS, 7) }]);
    await openView(page, app, { gate: true });
    await tab(page, 'System Logs').click();
    await expect.poll(() => page.evaluate(() => window.__replyGate.held.length)).toBe(2);

    await page.getByRole('button', { name: 'NAS Account' }).click();
    await expect(view(page)).toHaveCount(0);
    await page.evaluate(() => {
      window.__replyGate.release(0);
      window.__replyGate.release(0);
    });

    await page.getByRole('button', { name: 'Log Center' }).click();
    await expect(page.locator('.log-center__tab--active')).toHaveText('Overview');
    // The abandoned load wrote nothing: while the new one waits, none of its entries shows.
    await expect.poll(() => page.evaluate(() => window.__replyGate.held.length)).toBe(2);
    await expect(page.locator('.log-center__loading')).toBeVisible();
    await expect(page.getByText('abandoned')).toHaveCount(0);
    await page.evaluate(() => {
      window.__replyGate.holding = false;
      window.__replyGate.release(0);
      window.__replyGate.release(0);
    });
    await expect(rows(page)).toHaveCount(7);
    await expect(page.getByText('abandoned')).toHaveCount(0);
    expect((await logCalls(bridge)).length).toBe(4);
  });

  test('switching the device reloads the view for it', async ({ page, app, bridge }) => {
    await openView(page, app);
    await expect(rows(page)).toHaveCount(7);
    await bridge.answerNow('nas_get_connections', { ok: connectionReply([connectionItem({ who: 'zed' })], 1) });
    await app.setStore({ activeNas: nas({ id: 'nas-2', name: 'Second' }) });
    await tab(page, 'Connections').click();
    await expect(page.locator('.log-center__conn-user')).toHaveText(['zed']);
    expect((await logCalls(bridge)).length).toBe(4);
  });
});
