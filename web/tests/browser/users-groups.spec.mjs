import { Gate } from './dashboard-fixtures.mjs';
import { expect, test } from './lib/fixtures.mjs';
import { usersWith } from './users-replies.mjs';

// Bob's account is disabled here as well as the administrator's.
const USERS = { ok: usersWith({ bob: { expired: 'now' } }) };
const profile = (name) => ({ ok: { success: true, data: { users: [{ name, uid: 1029, email: `${name}@x.test`, groups: ['users'] }] } } });
const SHARES = { ok: { success: true, data: { shares: [{ name: 'photo', is_writable: true }, { name: 'video' }] } } };

test.describe('users and groups', () => {
  let gate;

  test.beforeEach(async ({ page }) => {
    gate = new Gate(page);
    await gate.install();
  });

  async function open({ page, app, bridge }, more = {}) {
    const answers = {
      user_list: USERS,
      group_list: { ok: { success: true, data: { groups: [{ name: 'administrators' }, { name: 'users' }] } } },
      group_member_list: { ok: { success: true, data: { users: [{ name: 'admin' }] } } },
      user_get: profile('alice'),
      user_quota: { ok: { success: true, data: { user_quota: [] } } },
      share_permissions_by_user: SHARES,
      app_priv_list: { ok: { success: true, data: { applications: [{ app_id: 'A', name: 'Photos' }] } } },
      app_priv_rules_batch: { ok: { success: true, data: { A: [{ entity_type: 'everyone', entity_name: 'everyone', allow_ip: ['all'] }] } } },
      user_quota_dsm: { ok: { success: true, data: { user_quota: [{ volume: '/volume1', used_size: 1536, quota_value: 1.5 * 1024 ** 3 }] } } },
      share_list: { ok: { success: true, data: { shares: [{ vol_path: '/volume1' }] } } },
      ...more,
    };
    for (const [cmd, answer] of Object.entries(answers)) bridge.answer(cmd, answer);
    await app.open('/app/users');
    await app.signIn();
    await expect(page.locator('.mc')).toHaveCount(3);
  }

  test('lists administrators and users with their counters', async ({ page, app, bridge }) => {
    await open({ page, app, bridge });
    await expect(page.locator('.ug__admin-grid .mc__name')).toHaveText(['admin']);
    await expect(page.locator('.ug__users-grid .mc__name')).toHaveText(['alice', 'bob']);
    await expect(page.locator('.ug__stat-chip')).toHaveText(['3 users', '1 active', '2 disabled', '2 groups']);
    await expect(page.locator('[data-user="bob"]')).toHaveClass(/mc--disabled/);
    await expect(page.locator('[data-user="admin"]')).not.toHaveClass(/mc--disabled/);
    await page.getByPlaceholder('Search users...').fill('SMITH');
    await expect(page.locator('.mc')).toHaveCount(1);
    await expect(page.locator('.ug__stat-chip').first()).toHaveText('3 users');
  });

  for (const size of [
    { width: 960, height: 640 },
    { width: 1280, height: 800 },
  ]) {
    test(`the counters stay on one line, whole, at ${size.width}x${size.height}`, async ({ page, app, bridge }) => {
      await page.setViewportSize(size);
      await open({ page, app, bridge });
      await expect(page.locator('.ug__stat-chip')).toHaveCount(4);
      const layout = await page.evaluate(() => {
        const header = document.querySelector('.ug__header').getBoundingClientRect();
        const chips = [...document.querySelectorAll('.ug__stat-chip')].map((chip) => chip.getBoundingClientRect());
        return {
          tops: chips.map((chip) => Math.round(chip.top)),
          inside: chips.every((chip) => chip.left >= header.left && chip.right <= header.right),
          heights: chips.map((chip) => Math.round(chip.height)),
        };
      });
      expect(new Set(layout.tops).size, `chip tops ${layout.tops}`).toBe(1);
      expect(new Set(layout.heights).size, `chip heights ${layout.heights}`).toBe(1);
      expect(layout.inside).toBe(true);
      await expect(page.locator('.ug__chips')).toHaveAttribute('title', '3 users · 1 active · 2 disabled · 2 groups');
    });
  }

  // A card out of sight keeps a stand-in height until it is drawn; a wrong one moves
  // the cards below (and a menu opened on one) as the cards come into sight.
  test('a card not yet drawn holds the height it has once drawn', async ({ page, app, bridge }) => {
    await open({ page, app, bridge });
    // A copy whose content is never drawn stands beside it, not stretched by its row.
    const [drawn, standIn] = await page.locator('[data-user="bob"]').evaluate((card) => {
      const drawnHeight = card.getBoundingClientRect().height;
      const copy = card.cloneNode(true);
      Object.assign(copy.style, { contentVisibility: 'hidden', alignSelf: 'start' });
      card.after(copy);
      const standInHeight = copy.getBoundingClientRect().height;
      copy.remove();
      return [drawnHeight, standInHeight];
    });
    expect(standIn).toBe(drawn);
  });

  test('creates a user with trimmed fields and shows the device refusal', async ({ page, app, bridge }) => {
    await open({ page, app, bridge }, { user_create: [{ ok: { success: false, error: { code: 3100 } } }, { ok: { success: true } }] });
    await page.getByRole('button', { name: 'Create User' }).click();
    await page.getByPlaceholder('username').fill('  erin ');
    await page.getByPlaceholder('Min 8 chars, mixed case + number').fill('Secret123');
    await page.locator('.ug__modal').getByRole('button', { name: 'Create User' }).click();
    await expect(page.locator('.confirm-dialog__message')).toHaveText('User already exists.');
    await page.getByRole('button', { name: 'OK' }).click();
    await page.locator('.ug__modal').getByRole('button', { name: 'Create User' }).click();
    await expect(page.locator('.ug__modal')).toHaveCount(0);
    const creates = await bridge.calls((cmd) => cmd === 'user_create');
    expect(creates[1].args).toEqual({ name: 'erin', password: 'Secret123', email: '', description: '' });
  });

  // Each dialog takes focus into its first field, and Escape from there closes it and
  // gives focus back to the page behind.
  for (const [name, opener, field] of [
    ['Create New User', (page) => page.getByRole('button', { name: 'Create User' }).click(), 'username'],
    [
      'Edit — alice',
      async (page) => {
        await page.locator('[data-user="alice"]').click({ button: 'right' });
        await page.locator('.ug__ctx').getByText('Edit User').click();
      },
      'user@example.com',
    ],
  ]) {
    test(`Escape in the first field closes "${name}"`, async ({ page, app, bridge }) => {
      await open({ page, app, bridge });
      await opener(page);
      const dialog = page.getByRole('dialog', { name });
      await expect(dialog.getByPlaceholder(field)).toBeFocused();
      await page.keyboard.press('Escape');
      await expect(dialog).toHaveCount(0);
      expect(await page.evaluate(() => !!document.activeElement?.closest('.ug__modal'))).toBe(false);
    });
  }

  test('a reply of an earlier selection is dropped', async ({ page, app, bridge }) => {
    await open({ page, app, bridge }, { user_get: [profile('alice'), profile('bob')] });
    await gate.hold('user_get');
    await page.locator('[data-user="alice"]').click();
    await expect.poll(() => gate.heldCount()).toBe(1);
    await gate.stopHolding('user_get');
    await page.locator('[data-user="bob"]').click();
    await expect(page.locator('.ug__profile-name')).toHaveText('bob');
    await gate.releaseOne();
    // Two frames after the release the page has handled the stale reply and drawn
    // whatever it chose to keep.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await expect(page.locator('.ug__profile-name')).toHaveText('bob');
    await expect(page.locator('.ug__panel')).toHaveAttribute('data-panel', 'bob');
  });

  test('the profile shows the day the password was changed, counted in days since 1970', async ({ page, app, bridge }) => {
    const changed = { ok: { success: true, data: { users: [{ name: 'alice', uid: 1029, groups: ['users'], password_last_change: 19_789 }] } } };
    await open({ page, app, bridge }, { user_get: changed });
    await page.locator('[data-user="alice"]').click();
    await expect(page.locator('.ug__profile-row', { hasText: 'Password Changed' })).toHaveText('Password Changed 07/03/2024');
  });

  test('sets a folder permission, an application rule and a quota from the pane', async ({ page, app, bridge }) => {
    await open(
      { page, app, bridge },
      {
        share_permission_set: { ok: { success: true } },
        app_priv_set_rule: { ok: { success: true } },
        user_quota_set: { ok: { success: true } },
      },
    );
    await page.locator('[data-user="alice"]').click();
    await page.getByRole('button', { name: 'View Permissions' }).click();
    await expect(page.locator('[data-folder="photo"]')).toHaveAttribute('data-state', 'rw');
    await page.locator('[data-folder="photo"]').getByTitle('Read/Write').click();
    await page.locator('[data-folder="video"]').getByTitle('Read Only').click();
    await page.getByText('Apps', { exact: true }).click();
    await expect(page.locator('[data-app="A"]')).toHaveAttribute('data-state', 'group');
    await page.locator('[data-app="A"]').getByTitle('Allow').click();
    await page.getByText('Quota', { exact: true }).click();
    await expect(page.locator('[data-volume="/volume1"] .ug__quota-text')).toHaveText('2 KB / 1.50 GB');
    await page.getByTitle('Edit quota').click();
    await expect(page.getByPlaceholder('MB (0=unlimited)')).toHaveValue('1536');
    await page.getByPlaceholder('MB (0=unlimited)').fill('2048');
    await page.getByRole('button', { name: 'Set' }).click();
    await expect(page.getByPlaceholder('MB (0=unlimited)')).toHaveCount(0);
    const writes = await bridge.calls((cmd) => ['share_permission_set', 'app_priv_set_rule', 'user_quota_set'].includes(cmd));
    expect(writes).toEqual([
      { cmd: 'share_permission_set', args: { shareName: 'photo', userName: 'alice', perm: 'none' } },
      { cmd: 'share_permission_set', args: { shareName: 'video', userName: 'alice', perm: 'ro' } },
      { cmd: 'app_priv_set_rule', args: { appId: 'A', userName: 'alice', action: 'allow' } },
      { cmd: 'user_quota_set', args: { userName: 'alice', volume: '/volume1', quotaMb: 2048 } },
    ]);
  });

  test('a change the device refuses or the app rejects says so at its row, and a quota not taken keeps its editor', async ({ page, app, bridge }) => {
    const tooLarge = 'invalid args `quotaMb` for command `user_quota_set`: 17592186044416 MiB is more than 64 bits of bytes hold (at most 17592186044415)';
    await open(
      { page, app, bridge },
      {
        share_permission_set: { ok: { success: false, error: { code: 105 } } },
        app_priv_set_rule: { error: "Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server" },
        user_quota_set: [{ error: tooLarge }, { ok: { success: false, error: { code: 3301 } } }],
      },
    );
    await page.locator('[data-user="alice"]').click();
    await page.getByRole('button', { name: 'View Permissions' }).click();
    await page.locator('[data-folder="video"]').getByTitle('Read Only').click();
    await expect(page.locator('.ug__perm-refused')).toHaveText('This account is not allowed to do this (DSM error 105)');
    await expect(page.locator('[data-folder="video"] + .ug__perm-refused')).toHaveCount(1);

    await page.getByText('Apps', { exact: true }).click();
    await page.locator('[data-app="A"]').getByTitle('Allow').click();
    await expect(page.locator('[data-app="A"] + .ug__perm-refused')).toHaveText(
      "The device does not answer (Network error: Failed to connect to 127.0.0.1 port 5001 after 0 ms: Couldn't connect to server)",
    );

    await page.getByText('Quota', { exact: true }).click();
    await page.getByTitle('Edit quota').click();
    await page.getByPlaceholder('MB (0=unlimited)').fill('17592186044416');
    await page.getByRole('button', { name: 'Set' }).click();
    await expect(page.locator('[data-volume="/volume1"] .ug__perm-refused')).toHaveText(`The value given is not valid (${tooLarge})`);
    await expect(page.getByPlaceholder('MB (0=unlimited)')).toHaveValue('17592186044416');
    await page.getByPlaceholder('MB (0=unlimited)').fill('-5');
    await page.getByRole('button', { name: 'Set' }).click();
    await expect(page.locator('[data-volume="/volume1"] .ug__perm-refused')).toHaveText('The device refused the request (DSM error 3301)');
    await expect(page.getByPlaceholder('MB (0=unlimited)')).toBeVisible();
  });

  test('disables a user after confirmation and never offers it for admin', async ({ page, app, bridge }) => {
    await open({ page, app, bridge }, { user_set_enabled: { ok: { success: true } } });
    await page.locator('[data-user="admin"]').click({ button: 'right' });
    await expect(page.locator('.ug__ctx button')).toHaveText(['View Profile', 'Edit User']);
    await page.locator('.ug__title h1').click();
    await page.locator('[data-user="alice"]').click({ button: 'right' });
    await page.locator('.ug__ctx').getByText('Disable').click();
    await expect(page.locator('.confirm-dialog__title')).toHaveText('Disable "alice"?');
    await page.locator('.confirm-dialog').getByRole('button', { name: 'Disable' }).click();
    await expect.poll(() => bridge.calls((cmd) => cmd === 'user_set_enabled')).toEqual([{ cmd: 'user_set_enabled', args: { name: 'alice', enabled: false } }]);
  });

  test('without administrator rights shows the device refusal and no actions', async ({ page, app, bridge }) => {
    bridge.answer('user_list', { ok: { success: false, error: { code: 105 } } });
    bridge.answer('group_list', { ok: { success: false, error: { code: 105 } } });
    bridge.answer('group_member_list', { ok: { success: false, error: { code: 105 } } });
    await app.open('/app/users');
    await app.signIn({ login: { is_admin: false }, account: { username: 'guest' } });
    await expect(page.locator('.ug__error')).toHaveText(/The device refused to list its users \(error 105\)\./);
    await expect(page.locator('.ug__stat-chip')).toHaveText(['— users', '— active', '— groups']);
    await expect(page.getByRole('button', { name: 'Create User' })).toHaveCount(0);
  });
});
