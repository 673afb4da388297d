// Sizes, icons and long device texts that the audit of every view does not
// measure by itself: the permission buttons as targets, the error notices'
// icon, the themed category menu, and texts of thousands of characters.
import { systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';
import { PACKAGES, USERS } from './readable-scenes.mjs';

const LONG = 'x'.repeat(2_500);

async function open(page, app, bridge, route, answers, theme = 'dark', size = { width: 960, height: 640 }) {
  await page.setViewportSize(size);
  await page.addInitScript((value) => localStorage.setItem('tarvelo-pro-theme', value), theme);
  for (const [cmd, answer] of Object.entries(answers)) bridge.answer(cmd, answer);
  await app.open(route);
  await app.setStore({ activeNas: nas() });
}

test('the permission buttons are targets of at least 24 px with type of at least 11 px', async ({ page, app, bridge }) => {
  await open(page, app, bridge, '/app/users', USERS);
  await page.locator('[data-user="alice"]').click();
  await page.getByRole('button', { name: 'View Permissions' }).click();
  const buttons = page.locator('[data-folder="photo"] .ug__perm-action-btn');
  await expect(buttons).toHaveCount(3);
  const sizes = await buttons.evaluateAll((list) =>
    list.map((button) => ({
      width: button.getBoundingClientRect().width,
      height: button.getBoundingClientRect().height,
      type: parseFloat(getComputedStyle(button).fontSize),
    })),
  );
  for (const { width, height, type } of sizes) {
    expect(Math.min(width, height)).toBeGreaterThanOrEqual(24);
    expect(type).toBeGreaterThanOrEqual(11);
  }
});

test('an error notice carries an error icon, a deletion question the trash can', async ({ page, app, bridge }) => {
  await open(page, app, bridge, '/app/packages', {
    ...PACKAGES,
    package_stop: { ok: { success: false, error: { code: 400 } } },
    package_start: { ok: { success: false, error: { code: 400 } } },
  });
  await page.locator('[data-package="Notes"]').hover();
  await page.locator('[data-package="Notes"] [title="Start"]').click();
  const dialog = page.locator('.confirm-dialog');
  await expect(dialog).toBeVisible();
  await expect(dialog.locator('.confirm-dialog__icon svg')).toHaveClass(/lucide-circle-alert/);
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await page.locator('[data-package="Notes"] [title="Uninstall"]').click();
  await expect(dialog.locator('.confirm-dialog__icon svg')).toHaveClass(/lucide-trash/);
});

test("the dark theme's category menu is drawn by the theme, not as a light native box", async ({ page, app, bridge }) => {
  await open(page, app, bridge, '/app/packages', PACKAGES);
  await page.getByRole('button', { name: /All Packages/ }).click();
  const menu = page.locator('.packages__category');
  await expect(menu).toBeVisible();
  const style = await menu.evaluate((element) => ({ scheme: getComputedStyle(element).colorScheme, appearance: getComputedStyle(element).appearance }));
  expect(style.scheme).toBe('dark');
  expect(style.appearance).toBe('none');
});

test('a DSM version of 2,500 characters is cut in its card and leaves the device card whole', async ({ page, app, bridge }) => {
  await open(page, app, bridge, '/app/dashboard', { nas_get_system_info: { ok: systemInfo({ dsm: { version_string: LONG } }) } });
  const hero = page.locator('.hero-card');
  await expect(page.locator('.hero-card__name')).toBeVisible();
  const box = await hero.boundingBox();
  expect(box.width).toBeGreaterThan(200);
  const version = page.locator('.info-card__row', { hasText: 'DSM VERSION' }).locator('.info-card__value');
  await expect(version).toHaveAttribute('title', new RegExp(`${LONG}$`));
  const card = await page.locator('.info-card').boundingBox();
  expect(card.height).toBeLessThan(640);
  expect(card.x + card.width).toBeLessThanOrEqual(960);
});

test('a user name of 2,500 characters is cut in the profile, whose actions stay in sight', async ({ page, app, bridge }) => {
  await open(page, app, bridge, '/app/users', {
    ...USERS,
    user_list: { ok: { success: true, data: { users: [{ name: LONG, expired: 'normal' }, { name: 'alice' }] } } },
    user_get: { ok: { success: true, data: { users: [{ name: LONG, uid: 1030, groups: ['users'] }] } } },
  });
  await page.locator('.mc').first().click();
  const actions = await page.locator('.ug__profile-actions').boundingBox();
  expect(actions.y + actions.height).toBeLessThan(640 * 2);
  await expect(page.locator('.ug__profile-name')).toHaveAttribute('title', LONG);
  const name = await page
    .locator('.ug__profile-name')
    .evaluate((element) => ({ cut: element.scrollWidth > element.clientWidth, ellipsis: getComputedStyle(element).textOverflow }));
  expect(name).toEqual({ cut: true, ellipsis: 'ellipsis' });
});
