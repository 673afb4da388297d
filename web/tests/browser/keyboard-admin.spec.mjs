// The administration views and the server rack by keyboard alone: Tab reaches the
// actions of every card and shows them, a card selects on Enter or Space, a user card opens its menu
// on the menu key, Enter presses the focused button of a confirmation, submits
// the edit dialog and the quota editor, and a refused e-mail says why.
import { ConnectionGate } from './lib/connectionGate.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';
import { USERS } from './users-replies.mjs';

const ok = (data = {}) => ({ ok: { success: true, data } });

const PACKAGES = {
  packages: [
    { id: 'Notes', name: 'Notes', version: '1.0', additional: { status: 'stop', startable: true } },
    { id: 'Chat', name: 'Chat', version: '2.0', additional: { status: 'running', startable: true } },
    { id: 'FileStation', name: 'File Station', version: '1.4', additional: { status: 'running', install_type: 'system', startable: false } },
  ],
};

async function openUsers({ page, app, bridge }, more = {}) {
  const answers = {
    user_list: { ok: USERS },
    group_list: ok({ groups: [{ name: 'administrators' }] }),
    group_member_list: ok({ users: [{ name: 'admin' }] }),
    user_get: ok({ users: [{ name: 'alice', uid: 1029, email: 'alice@x.test', groups: ['users'] }] }),
    user_quota: ok({ user_quota: [] }),
    share_permissions_by_user: ok({ shares: [] }),
    app_priv_list: ok({ applications: [] }),
    user_quota_dsm: ok({ user_quota: [{ volume: '/volume1', used_size: 0, quota_value: 0 }] }),
    share_list: ok({ shares: [{ vol_path: '/volume1' }] }),
    ...more,
  };
  for (const [cmd, answer] of Object.entries(answers)) bridge.answer(cmd, answer);
  await app.open('/app/users');
  await app.signIn();
  await expect(page.locator('.mc')).toHaveCount(3);
}

const logins = (bridge) => bridge.calls((cmd) => cmd === 'nas_login');

/** The rack with one saved device, whose start-up sign-in has been refused. */
async function openRack({ page, app, bridge }) {
  bridge.answer('secure_load', { ok: JSON.stringify([nas({ id: 'nas-1' })]) });
  bridge.answer('nas_login', { error: 'Connection refused' });
  await app.open('/app');
  await expect(page.locator('.nas-sidebar__card-error')).toBeVisible();
}

async function openPackages({ page, app, bridge }) {
  bridge.answer('package_list_installed', ok(PACKAGES));
  bridge.answer('package_list_server', ok({ packages: [] }));
  await app.open('/app/packages');
  await app.signIn();
  await expect(page.locator('.package-card')).toHaveCount(3);
}

/** The focused element, named by its card and its own title, and whether it can be seen. */
const focused = (page, card) =>
  page.evaluate((cardSelector) => {
    const active = document.activeElement;
    const owner = active?.closest(cardSelector);
    if (!owner) return null;
    const attribute = cardSelector.slice(1, -1);
    let opacity = 1;
    for (let node = active; node; node = node.parentElement) opacity *= Number(getComputedStyle(node).opacity);
    const shown = getComputedStyle(active).visibility === 'visible' && opacity > 0.3;
    return { name: `${owner.getAttribute(attribute)}${active === owner ? '' : `/${active.title}`}`, shown };
  }, card);

/** The box of an element once its entrance has ended (it pops in from a smaller scale). */
const settledBox = async (locator) => {
  await locator.evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished.catch(() => null))));
  return locator.boundingBox();
};

const walks = [
  [
    'Packages',
    openPackages,
    '[data-package]',
    (page) => page.getByPlaceholder('Search installed...'),
    ['Chat/Stop', 'Chat/Uninstall', 'Notes/Start', 'Notes/Uninstall'],
  ],
  [
    'Users & Groups',
    openUsers,
    '[data-user]',
    (page) => page.getByPlaceholder('Search users...'),
    ['admin', 'admin/Actions', 'alice', 'alice/Actions', 'bob', 'bob/Actions'],
  ],
  [
    'the server rack',
    openRack,
    '[data-id]',
    (page) => page.locator('.nas-sidebar__add-btn'),
    ['nas-1', 'nas-1/Change sign-in', 'nas-1/Rename', 'nas-1/Remove'],
  ],
];

for (const [view, open, card, start, expected] of walks) {
  test(`${view}: Tab reaches every card action and shows it while it has focus`, async ({ page, app, bridge }) => {
    await open({ page, app, bridge });
    await page.mouse.move(1, 1);
    await start(page).focus();
    // Every stop from the search field until focus has passed the last card.
    const reached = [];
    for (let i = 0; i < 20; i += 1) {
      await page.keyboard.press('Tab');
      const element = await focused(page, card);
      if (element) reached.push(element);
      else if (reached.length > 0) break;
    }
    expect(reached.map((element) => element.name)).toEqual(expected);
    expect(reached.filter((element) => !element.shown)).toEqual([]);
  });
}

for (const key of ['Enter', 'Space']) {
  test(`${key} on a focused user card selects its user`, async ({ page, app, bridge }) => {
    await openUsers({ page, app, bridge });
    await page.locator('[data-user="alice"]').focus();
    await expect(page.locator('[data-user="alice"]')).toBeFocused();
    await page.keyboard.press(key);
    await expect(page.locator('.ug__panel')).toHaveAttribute('data-panel', 'alice');
    await expect(page.locator('.ug__profile-name')).toHaveText('alice');
    await expect(page.locator('[data-user="alice"]')).toHaveClass(/mc--selected/);
  });

  test(`${key} on a focused server card signs in to it`, async ({ page, app, bridge }) => {
    await openRack({ page, app, bridge });
    const before = (await logins(bridge)).length;
    await page.locator('[data-id="nas-1"]').focus();
    await expect(page.locator('[data-id="nas-1"]')).toBeFocused();
    await page.keyboard.press(key);
    await expect.poll(async () => (await logins(bridge)).length).toBe(before + 1);
  });
}

test.describe('Users & Groups by keyboard', () => {
  const openers = [
    ['the menu key on the card', '[data-user="bob"]', 'ContextMenu'],
    ['Shift+F10 on the card', '[data-user="bob"]', 'Shift+F10'],
    ['Enter on the Actions button', '[data-user="bob"] .mc__more', 'Enter'],
  ];
  for (const [how, target, key] of openers) {
    test(`${how} opens the menu below it, with arrows, Escape and focus back`, async ({ page, app, bridge }) => {
      await openUsers({ page, app, bridge });
      const opener = page.locator(target);
      await opener.focus();
      await page.keyboard.press(key);
      const menu = page.locator('.ug__ctx');
      await expect(menu.getByRole('menuitem')).toHaveText(['View Profile', 'Edit User', 'Disable', 'Delete User']);
      await expect(menu.getByRole('menuitem', { name: 'View Profile' })).toBeFocused();
      // Under the element it was opened on, not at the window's corner.
      const [box, anchor] = [await settledBox(menu), await opener.boundingBox()];
      expect(Math.abs(box.y - (anchor.y + anchor.height))).toBeLessThan(2);
      expect(Math.abs(box.x - anchor.x)).toBeLessThan(2);
      await page.keyboard.press('ArrowUp');
      await expect(menu.getByRole('menuitem', { name: 'Delete User' })).toBeFocused();
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await expect(menu.getByRole('menuitem', { name: 'Edit User' })).toBeFocused();
      await page.keyboard.press('Escape');
      await expect(menu).toHaveCount(0);
      await expect(opener).toBeFocused();
      await expect(page.locator('.ug__panel')).toHaveCount(0);
    });
  }

  // Alice is disabled, and the reply is held until bob's menu is open: a failure
  // shows a strip above the cards, which moves bob's card down; a list read after
  // that no longer holds bob, and his card leaves the page.
  const lateReplies = [
    ['a strip shown above the cards moves his card down: the menu follows it', { error: 'Connection reset' }, null],
    ['the list read after it no longer holds bob: his menu closes', { ok: { success: true } }, ['admin', 'alice']],
  ];
  for (const [what, reply, list] of lateReplies) {
    test(`a late reply while bob's menu is open: ${what}`, async ({ page, app, bridge }) => {
      const gate = await ConnectionGate.install(page);
      await openUsers({ page, app, bridge }, { user_set_enabled: reply });
      if (list) await bridge.answerNow('user_list', { ok: { ...USERS, data: { users: USERS.data.users.filter((user) => list.includes(user.name)) } } });
      await gate.hold('user_set_enabled');
      await page.locator('[data-user="alice"]').focus();
      await page.keyboard.press('Shift+F10');
      await page.getByRole('menuitem', { name: 'Disable' }).click();
      await page.locator('.confirm-dialog').getByRole('button', { name: 'Disable' }).click();
      await gate.waitPending('user_set_enabled');

      const card = page.locator('[data-user="bob"]');
      await card.focus();
      await page.keyboard.press('Shift+F10');
      const menu = page.locator('.ug__ctx');
      await expect(menu.getByRole('menuitem', { name: 'View Profile' })).toBeFocused();
      const before = await settledBox(menu);
      await gate.release('user_set_enabled');
      if (list) {
        await expect(card).toHaveCount(0);
        await expect(menu).toHaveCount(0);
        return;
      }
      await expect(page.locator('.ug__error')).toBeVisible();
      const anchor = await card.boundingBox();
      expect(anchor.y + anchor.height - before.y).toBeGreaterThan(10);
      await expect.poll(async () => Math.abs((await menu.boundingBox()).y - (anchor.y + anchor.height))).toBeLessThan(2);
      expect(Math.abs((await menu.boundingBox()).x - anchor.x)).toBeLessThan(2);
    });
  }

  test("a menu opened by keyboard on a card near the window's bottom opens above it", async ({ page, app, bridge }) => {
    await openUsers({ page, app, bridge });
    const card = page.locator('[data-user="bob"]');
    const footer = await page.locator('.app-footer, footer').first().boundingBox();
    // The window ends a little below the card: too little room for the menu there.
    await page.setViewportSize({ width: 1280, height: Math.round((await card.boundingBox()).y + 60 + (footer?.height ?? 0)) });
    await expect(card).toBeInViewport();
    await card.focus();
    await page.keyboard.press('Shift+F10');
    const menu = page.locator('.ug__ctx');
    await expect(menu.getByRole('menuitem', { name: 'View Profile' })).toBeFocused();
    const [box, anchor] = [await settledBox(menu), await card.boundingBox()];
    expect(Math.abs(box.y + box.height - anchor.y)).toBeLessThan(2);
  });

  test('a menu item chosen by keyboard acts, and Enter on Cancel of "Disable" disables nobody', async ({ page, app, bridge }) => {
    await openUsers({ page, app, bridge }, { user_set_enabled: { ok: { success: true } } });
    const card = page.locator('[data-user="bob"]');
    await card.focus();
    await page.keyboard.press('Shift+F10');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await expect(page.getByRole('menuitem', { name: 'Disable' })).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.locator('.confirm-dialog__title')).toHaveText('Disable "bob"?');
    await expect(page.locator('.confirm-dialog').getByRole('button', { name: 'Disable' })).toBeFocused();
    await page.keyboard.press('Tab');
    await expect(page.locator('.confirm-dialog').getByRole('button', { name: 'Cancel' })).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.locator('.confirm-dialog')).toHaveCount(0);
    await expect(card).toBeFocused();
    expect(await bridge.calls((cmd) => cmd === 'user_set_enabled')).toEqual([]);
  });

  const submits = [
    [
      'the edit dialog saves',
      async (page) => {
        await page.locator('[data-user="alice"]').click({ button: 'right' });
        await page.getByRole('menuitem', { name: 'Edit User' }).click();
        await page.getByRole('dialog', { name: 'Edit — alice' }).getByPlaceholder('Full name or description').fill('Alice Liddell');
      },
      'user_edit',
      { name: 'alice', email: 'alice@x.test', description: 'Alice Liddell' },
      '.ug__modal',
    ],
    [
      'the quota editor sets the quota',
      async (page) => {
        await page.locator('[data-user="alice"]').click();
        await page.getByRole('button', { name: 'View Permissions' }).click();
        await page.getByText('Quota', { exact: true }).click();
        await page.getByTitle('Edit quota').click();
        await page.getByPlaceholder('MB (0=unlimited)').fill('2048');
      },
      'user_quota_set',
      { userName: 'alice', volume: '/volume1', quotaMb: 2048 },
      '.ug__quota-editor',
    ],
  ];
  for (const [what, fill, cmd, args, form] of submits) {
    test(`Enter in a field: ${what}`, async ({ page, app, bridge }) => {
      await openUsers({ page, app, bridge }, { [cmd]: { ok: { success: true } } });
      await fill(page);
      await page.keyboard.press('Enter');
      await expect(page.locator(form)).toHaveCount(0);
      expect(await bridge.calls((name) => name === cmd)).toEqual([{ cmd, args }]);
    });
  }

  test('a malformed e-mail keeps "Create User" from sending and says why by the field', async ({ page, app, bridge }) => {
    await openUsers({ page, app, bridge }, { user_create: { ok: { success: true } } });
    await page.getByRole('button', { name: 'Create User' }).click();
    const dialog = page.getByRole('dialog', { name: 'Create New User' });
    await dialog.getByPlaceholder('username').fill('erin');
    await dialog.getByPlaceholder('Min 8 chars, mixed case + number').fill('Secret123');
    const email = dialog.getByPlaceholder('user@example.com');
    await email.fill('erin at home');
    await page.keyboard.press('Enter');
    const reason = dialog.getByRole('alert');
    await expect(reason).toHaveText('Enter a valid e-mail address, such as user@example.com.');
    await expect(email).toHaveAttribute('aria-invalid', 'true');
    await expect(email).toBeFocused();
    await dialog.getByRole('button', { name: 'Create User' }).click();
    await expect(reason).toBeVisible();
    expect(await bridge.calls((cmd) => cmd === 'user_create')).toEqual([]);

    await email.fill('erin@home.test');
    await expect(reason).toHaveCount(0);
    await page.keyboard.press('Enter');
    await expect(dialog).toHaveCount(0);
    expect(await bridge.calls((cmd) => cmd === 'user_create')).toEqual([
      { cmd: 'user_create', args: { name: 'erin', password: 'Secret123', email: 'erin@home.test', description: '' } },
    ]);
  });
});
