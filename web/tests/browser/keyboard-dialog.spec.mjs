// The delete confirmation by keyboard: opened from File Station's rows by keys, it
// names the one item it deletes (a count for several), its Delete button has the
// focus with a ring that shows, and its text is readable, in both themes.
import { expect, nas, test } from './lib/fixtures.mjs';
import { auditContrast } from './lib/contrast.mjs';
import { filesReply, SHARES, sharesReply, VIDEO } from './file-station-replies.mjs';

const rows = (page) => page.locator('.filestation__item');
const row = (page, name) => rows(page).filter({ has: page.locator('.filestation__item-name', { hasText: new RegExp(`^${name.replace('.', '\\.')}$`) }) });
const dialog = (page) => page.locator('.confirm-dialog');

/** File Station at /video, reached by keys, with focus on the row `name`. */
async function focusRow({ page, app, bridge }, theme, name) {
  await page.addInitScript((value) => localStorage.setItem('tarvelo-pro-theme', value), theme);
  bridge.answer('file_list_shares', { ok: sharesReply(SHARES) });
  bridge.answer('file_list', { ok: filesReply(VIDEO) });
  await app.open('/app/files');
  await app.setStore({ activeNas: nas() });
  await expect(rows(page)).toHaveCount(3);
  await page.mouse.move(1, 1);
  await page.locator('.filestation__toolbar button[title="Refresh"]').focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  await expect(rows(page)).toHaveCount(VIDEO.length);
  while (!(await row(page, name).evaluate((element) => element === document.activeElement))) await page.keyboard.press('ArrowDown');
}

/** Opens the focused row's menu by key and presses its entry `label`. */
async function menuEntry(page, label) {
  await page.keyboard.press('Shift+F10');
  const entry = page.locator('.ctx-menu').getByRole('menuitem', { name: label, exact: true });
  await expect(entry).toBeVisible();
  for (let press = 0; press < 20 && !(await entry.evaluate((element) => element === document.activeElement)); press += 1)
    await page.keyboard.press('ArrowDown');
  await expect(entry).toBeFocused();
  await page.keyboard.press('Enter');
}

for (const theme of ['dark', 'light']) {
  test(`${theme}: the Delete button has the focus with a ring, its text reads at 4.5:1 and the title names the item`, async ({ page, app, bridge }) => {
    await focusRow({ page, app, bridge }, theme, 'a.mkv');
    await menuEntry(page, 'Delete');
    await expect(dialog(page).locator('.confirm-dialog__title')).toHaveText('Delete a.mkv?');
    const button = dialog(page).getByRole('button', { name: 'Delete', exact: true });
    await expect(button).toBeFocused();
    expect(await ringOf(button)).toBe(true);
    // The dialog lies in the document's body, outside the layout.
    await expect(dialog(page)).not.toHaveCSS('opacity', /^0(\.\d+)?$/);
    const failures = await page.evaluate(auditContrast, { graphics: [], root: '.confirm-dialog' });
    expect(failures).toEqual([]);
    await page.keyboard.press('Escape');
    await expect(dialog(page)).toHaveCount(0);
  });
}

/** Whether the focused element draws a focus ring: an outline or a box shadow. */
const ringOf = (locator) =>
  locator.evaluate((element) => {
    const style = getComputedStyle(element);
    return (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none';
  });

test('opened by the pointer, the focused Delete button still shows its ring, and Enter then deletes', async ({ page, app, bridge }) => {
  bridge.answer('file_delete', { ok: { success: true } });
  await focusRow({ page, app, bridge }, 'dark', 'a.mkv');
  await page.keyboard.press('Space');
  await page.locator('.filestation__toolbar button[title="Delete selected"]').click();
  const button = dialog(page).getByRole('button', { name: 'Delete', exact: true });
  await expect(button).toBeFocused();
  expect(await ringOf(button)).toBe(true);
  await page.keyboard.press('Enter');
  await expect(dialog(page)).toHaveCount(0);
  await expect.poll(() => bridge.calls((cmd) => cmd === 'file_delete')).toHaveLength(1);
});

test('several items are counted in the title', async ({ page, app, bridge }) => {
  await focusRow({ page, app, bridge }, 'dark', 'a.mkv');
  await page.keyboard.press('Space');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
  await expect(page.locator('.filestation__item--selected')).toHaveCount(2);
  await menuEntry(page, 'Delete 2 items');
  await expect(dialog(page).locator('.confirm-dialog__title')).toHaveText('Delete 2 items?');
});
