// Menus and dialogs of the views with a track playing: wherever one reaches the
// mini player or the footer, it is drawn over them, where a user sees and clicks it,
// and a menu opened near the window's bottom edge stays inside the window.
import { expect, nas, test } from './lib/fixtures.mjs';
import { USERS } from './users-replies.mjs';
import { playTrackThenOpen } from './lib/player.mjs';

const DEVICE = nas({ username: 'admin', is_admin: true });
const ok = (data = {}) => ({ ok: { success: true, data } });

async function openUsers(fixtures) {
  const { page, bridge } = fixtures;
  bridge.answer('user_list', { ok: USERS });
  bridge.answer('group_list', ok({ groups: [{ name: 'administrators' }] }));
  bridge.answer('group_member_list', ok({ users: [{ name: 'admin' }] }));
  await playTrackThenOpen(fixtures, DEVICE, '/app/users');
  await expect(page.locator('.mc')).toHaveCount(3);
}

/** A right-click near the window's bottom edge, over the element the selector finds. */
async function rightClickNearBottom(page, selector) {
  await page.setViewportSize({ width: 960, height: 640 });
  const box = await page.locator(selector).first().boundingBox();
  const player = await page.locator('.mini-player').boundingBox();
  // The window ends just under the element, so its menu reaches over the player and the footer.
  await page.setViewportSize({ width: 960, height: Math.round(box.y + box.height + player.height + 40) });
  const moved = await page.locator(selector).first().boundingBox();
  await page.mouse.click(moved.x + 20, moved.y + moved.height - 4, { button: 'right' });
}

const layers = [
  ['the user menu', openUsers, (page) => rightClickNearBottom(page, '[data-user="bob"]'), '.ug__ctx'],
  ['the Create User dialog', openUsers, (page) => page.getByRole('button', { name: 'Create User' }).click(), '.ug__modal-overlay'],
  [
    'the Edit User dialog',
    openUsers,
    async (page) => {
      await page.locator('[data-user="alice"]').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Edit User' }).click();
    },
    '.ug__modal-overlay',
  ],
];

/** For each strip the layer overlaps, whether the layer is what lies on top in the middle of the overlap. */
const layerOverStrips = (page, layer) =>
  page.evaluate((selector) => {
    const element = document.querySelector(selector);
    const box = element.getBoundingClientRect();
    const bottom = Math.min(box.bottom, window.innerHeight);
    const found = {};
    for (const strip of ['.mini-player', '.app-footer']) {
      const area = document.querySelector(strip).getBoundingClientRect();
      const top = Math.max(box.top, area.top);
      const end = Math.min(bottom, area.bottom);
      if (end - top < 4) continue;
      const x = box.left + Math.min(box.width, area.width) / 2;
      found[strip] = element.contains(document.elementFromPoint(x, (top + end) / 2));
    }
    return found;
  }, layer);

test.describe('Layers over the mini player and the footer', () => {
  test.describe.configure({ timeout: 120_000 });

  for (const [name, open, show, layer] of layers) {
    test(`${name} lies over the mini player and the footer`, async ({ page, app, bridge }) => {
      await open({ page, app, bridge });
      await show(page);
      await expect(page.locator(layer)).toBeVisible();
      await page.locator(layer).evaluate((element) => Promise.all(element.getAnimations({ subtree: true }).map((a) => a.finished.catch(() => null))));
      expect(await layerOverStrips(page, layer)).toEqual({ '.mini-player': true, '.app-footer': true });
      // ...and none of it lies past the window's edges, where no pointer reaches it.
      const [box, size] = [await page.locator(layer).boundingBox(), page.viewportSize()];
      expect(box.y + box.height).toBeLessThanOrEqual(size.height);
      expect(box.x + box.width).toBeLessThanOrEqual(size.width);
    });
  }
});
