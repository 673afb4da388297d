import { expect, nas, test } from './lib/fixtures.mjs';

// A device of 5,008 users that answers `user_list` in pages as the device
// does: without a range the first 200, else `limit` users from `offset`,
// always with its total.
const COUNT = 5_008;

function installManyUsers({ count }) {
  let inner = window.__TARVELO_INTERNALS__;
  const users = Array.from({ length: count }, (_, i) => ({
    name: `user${String(i + 1).padStart(5, '0')}`,
    uid: 1026 + i,
    expired: i % 10 === 9 ? 'true' : 'normal',
  }));
  const wrapper = {
    invoke(cmd, args) {
      if (cmd !== 'user_list') return inner.invoke(cmd, args);
      window.__TARVELO_FAKE__.record(cmd, args);
      const { offset = 0, limit = 200 } = args ?? {};
      return Promise.resolve({ success: true, data: { offset, total: count, users: users.slice(offset, offset + limit) } });
    },
  };
  Object.defineProperty(window, '__TARVELO_INTERNALS__', { configurable: true, get: () => wrapper, set: (bridge) => (inner = bridge) });
}

test('Users & Groups reads every user page by page: the counters are the device totals and user 5,001 can be found and opened', async ({
  page,
  app,
  bridge,
}) => {
  bridge.answer('group_list', { ok: { success: true, data: { groups: [{ name: 'administrators' }, { name: 'users' }], total: 2 } } });
  bridge.answer('group_member_list', { ok: { success: true, data: { users: [] } } });
  await page.addInitScript(installManyUsers, { count: COUNT });
  await app.open('/app/users');
  await app.setStore({ activeNas: nas({ username: 'user00001', is_admin: false }) });
  const chips = page.locator('.ug__stat-chip');
  await expect(chips).toHaveText([`${COUNT} users`, `${COUNT - 500} active`, '500 disabled', '2 groups']);

  await page.getByPlaceholder('Search users...').fill('user05001');
  await expect(page.locator('.mc')).toHaveCount(1);
  await page.locator('[data-user="user05001"]').click();
  await expect(page.locator('[data-user="user05001"]')).toHaveClass(/selected/);
  await expect(page.locator('.ug__body')).toContainText('user05001');

  // The pages follow each other without a gap or an overlap, and stop at the total.
  const asked = (await bridge.calls((cmd) => cmd === 'user_list')).map((call) => call.args);
  expect(asked[0]).toEqual({});
  let next = 200;
  for (const request of asked.slice(1)) {
    expect(request.offset).toBe(next);
    next += request.limit;
  }
  expect(next).toBeGreaterThanOrEqual(COUNT);
  expect(next - asked.at(-1).limit).toBeLessThan(COUNT);
});
