import { expect, nas, test } from './lib/fixtures.mjs';
import { connectionReply } from './log-center-replies.mjs';

// A device log of 100,008 lines, newest first, answered a page at a time as
// `nas_get_logs` does: `limit` lines from `offset`, with the log's total.
const COUNT = 100_008;

function installLongLog({ count }) {
  let inner = window.__TARVELO_INTERNALS__;
  const wrapper = {
    invoke(cmd, args) {
      if (cmd !== 'nas_get_logs') return inner.invoke(cmd, args);
      window.__TARVELO_FAKE__.record(cmd, args);
      const { offset, limit } = args;
      const items = Array.from({ length: Math.max(0, Math.min(limit, count - offset)) }, (_, i) => ({
        descr: `Line ${offset + i + 1}`,
        level: 'info',
        logtype: 'System',
        time: '2026/12/15 08:30:12',
        who: 'SYSTEM',
      }));
      return Promise.resolve({ success: true, data: { items, total: count } });
    },
  };
  Object.defineProperty(window, '__TARVELO_INTERNALS__', { configurable: true, get: () => wrapper, set: (bridge) => (inner = bridge) });
}

const rows = (page) => page.locator('.log-center__table tbody tr');
const event = (page, which) => rows(page)[which]().locator('.log-center__cell-event');
const button = (page, name) => page.locator('.log-center__pager').getByRole('button', { name, exact: true });
const range = (page) => page.locator('.log-center__pager-range');

test('System Logs reaches the oldest lines of a long log a page at a time', async ({ page, app, bridge }) => {
  bridge.answer('nas_get_connections', { ok: connectionReply([], 0) });
  await page.addInitScript(installLongLog, { count: COUNT });
  await app.open('/app/logs');
  await app.setStore({ activeNas: nas() });
  await page.getByRole('tab', { name: 'System Logs' }).click();
  await expect(page.locator('.log-center__pill')).toHaveText(`${COUNT} items`);
  await expect(range(page)).toHaveText(`Lines 1–200 of ${COUNT}, newest first`);
  await expect(button(page, 'Newer')).toBeDisabled();

  await button(page, 'Older').click();
  await expect(range(page)).toHaveText(`Lines 201–400 of ${COUNT}, newest first`);
  await expect(event(page, 'first')).toHaveText('Line 201');
  await expect(rows(page)).toHaveCount(200);

  await button(page, 'Oldest').click();
  await expect(range(page)).toHaveText(`Lines 100001–100008 of ${COUNT}, newest first`);
  await expect(event(page, 'last')).toHaveText(`Line ${COUNT}`);
  await expect(button(page, 'Older')).toBeDisabled();

  await button(page, 'Newer').click();
  await expect(event(page, 'first')).toHaveText('Line 99801');
  await button(page, 'Newest').click();
  await expect(event(page, 'first')).toHaveText('Line 1');

  const offsets = (await bridge.calls((cmd) => cmd === 'nas_get_logs')).map((call) => [call.args.offset, call.args.limit]);
  expect(offsets).toEqual([
    [0, 200],
    [200, 200],
    [100_000, 200],
    [99_800, 200],
    [0, 200],
  ]);
});
