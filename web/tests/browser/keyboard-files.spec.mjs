// File Station by keyboard alone: the list is one Tab stop whose rows the arrows
// walk, Tab from a row reaches its check box and its buttons and shows them, Enter
// opens a folder or downloads a file, Space selects, and the menu key or Shift+F10
// opens the row's menu, which the arrows walk and Escape closes.
import { expect, nas, test } from './lib/fixtures.mjs';
import { filesReply, SHARES, sharesReply, VIDEO } from './file-station-replies.mjs';

const DOWNLOAD_URL = 'https://127.0.0.1:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&path=%2Fvideo%2Fa.mkv&_sid=s1';

const rows = (page) => page.locator('.filestation__item');
const row = (page, name) => rows(page).filter({ has: page.locator('.filestation__item-name', { hasText: new RegExp(`^${name.replace('.', '\\.')}$`) }) });

/** Opens File Station at /video, every folder listing the same six entries. */
async function openVideo({ page, app, bridge }) {
  bridge.answer('file_list_shares', { ok: sharesReply(SHARES) });
  bridge.answer('file_list', { ok: filesReply(VIDEO) });
  bridge.answer('file_download_url', { ok: DOWNLOAD_URL });
  bridge.answer('file_download', { ok: { name: 'a.mkv', path: '/home/u/Downloads/a.mkv' } });
  bridge.answer('download_progress', { ok: [] });
  await app.open('/app/files');
  await app.signIn();
  await expect(rows(page)).toHaveCount(3);
  await page.mouse.move(1, 1);
  await page.locator('.filestation__toolbar button[title="Refresh"]').focus();
  await page.keyboard.press('Tab');
  await expect(row(page, 'music')).toBeFocused();
  await page.keyboard.press('End');
  await expect(row(page, 'video')).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.locator('.filestation__breadcrumb-item.active')).toHaveText('video');
  await expect(rows(page)).toHaveCount(VIDEO.length);
}

/** Where focus is: the row's name and the title (or kind) of the control inside it, and whether it shows. */
const focusedInRow = (page) =>
  page.evaluate(() => {
    const active = document.activeElement;
    const owner = active?.closest('.filestation__item');
    if (!owner) return null;
    let opacity = 1;
    for (let node = active; node; node = node.parentElement) opacity *= Number(getComputedStyle(node).opacity);
    const name = owner.querySelector('.filestation__item-name').textContent;
    const part = active === owner ? '' : `/${active.title || active.type}`;
    return { at: `${name}${part}`, shown: opacity > 0.3 };
  });

test.describe('File Station by keyboard', () => {
  test("the list is one Tab stop; the arrows walk the rows and Tab walks the focused row's controls, shown", async ({ page, app, bridge }) => {
    await openVideo({ page, app, bridge });
    // Focus went to the first row of the folder Enter opened.
    await expect(row(page, 'Movies')).toBeFocused();
    await page.keyboard.press('ArrowDown');
    await expect(row(page, 'a.mkv')).toBeFocused();
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowDown');
    const reached = [await focusedInRow(page)];
    for (let i = 0; i < 8; i += 1) {
      await page.keyboard.press('Tab');
      const element = await focusedInRow(page);
      if (!element) break;
      reached.push(element);
    }
    expect(reached.map((element) => element.at)).toEqual(['a.mkv', 'a.mkv/checkbox', 'a.mkv/Download', 'a.mkv/Rename', 'a.mkv/Share / QR']);
    expect(reached.filter((element) => !element.shown)).toEqual([]);
    // Past the row's last button, focus leaves the list; coming back from either
    // side lands on the same row.
    await page.keyboard.press('Shift+Tab');
    await expect(row(page, 'a.mkv')).toBeFocused();
    await page.locator('.filestation__toolbar button[title="Refresh"]').focus();
    await page.keyboard.press('Tab');
    await expect(row(page, 'a.mkv')).toBeFocused();
    // The buttons of a row without focus or pointer are not there to be seen.
    await expect(row(page, 'b.mkv').locator('.btn-action-icon')).toHaveCount(0);
  });

  test('Enter downloads a file, Space selects a row, and the pointer look stays', async ({ page, app, bridge }) => {
    await openVideo({ page, app, bridge });
    await page.keyboard.press('ArrowDown');
    await expect(row(page, 'a.mkv')).toBeFocused();
    await page.keyboard.press('Enter');
    await expect.poll(async () => (await bridge.calls((cmd) => cmd === 'file_download')).map((call) => call.args.path)).toEqual(['/video/a.mkv']);
    await expect(page.locator('[data-testid="download"][data-state="done"]')).toHaveCount(1);
    expect(await bridge.calls((cmd) => cmd === 'plugin:opener|open_url' || cmd === 'file_download_url')).toEqual([]);
    for (const [press, selected] of [
      ['Space', true],
      ['Space', false],
    ]) {
      await page.keyboard.press(press);
      await expect(row(page, 'a.mkv')).toHaveClass(selected ? /filestation__item--selected/ : /^filestation__item$/);
    }
    await page.keyboard.press('Space');
    await expect(page.locator('.filestation__statusbar')).toContainText('1 selected');
  });

  test('a menu opened on a row follows the row when the layout above it grows', async ({ page, app, bridge }) => {
    await openVideo({ page, app, bridge });
    const target = row(page, 'b.mkv');
    await target.focus();
    await page.keyboard.press('Shift+F10');
    const menu = page.locator('.ctx-menu');
    await expect(menu.getByRole('menuitem', { name: 'Download' })).toBeFocused();
    const before = await target.boundingBox();
    // What a strip shown above the list does (an error, a new folder's row).
    await page.locator('.filestation__toolbar').evaluate((toolbar) => (toolbar.style.paddingBottom = '48px'));
    await expect.poll(async () => (await target.boundingBox()).y - before.y).toBeGreaterThan(20);
    const anchor = await target.boundingBox();
    await expect.poll(async () => Math.abs((await menu.boundingBox()).y - (anchor.y + anchor.height))).toBeLessThan(2);
  });

  for (const key of ['ContextMenu', 'Shift+F10']) {
    test(`${key} on a row opens its menu below it, with arrows, Escape and focus back`, async ({ page, app, bridge }) => {
      bridge.answer('file_get_info', { ok: { success: true, data: { files: [VIDEO[3]] } } });
      await openVideo({ page, app, bridge });
      const target = row(page, 'b.mkv');
      await target.focus();
      await page.keyboard.press(key);
      const menu = page.locator('.ctx-menu');
      await expect(menu.getByRole('menuitem', { name: 'Download' })).toBeFocused();
      const [box, anchor] = [await menu.boundingBox(), await target.boundingBox()];
      expect(box.y).toBeGreaterThanOrEqual(anchor.y + anchor.height - 8);
      // The menu's row became the selection, as a right-click makes it.
      await expect(target).toHaveClass(/filestation__item--selected/);
      await page.keyboard.press('ArrowUp');
      await expect(menu.getByRole('menuitem', { name: 'Properties' })).toBeFocused();
      await page.keyboard.press('Escape');
      await expect(menu).toHaveCount(0);
      await expect(target).toBeFocused();
      // Chosen by keyboard, an entry acts.
      await page.keyboard.press(key);
      await page.keyboard.press('End');
      await page.keyboard.press('Enter');
      await expect(page.getByRole('dialog', { name: 'Properties' })).toBeVisible();
      expect(await bridge.calls((cmd) => cmd === 'file_get_info')).toEqual([{ cmd: 'file_get_info', args: { paths: ['/video/b.mkv'] } }]);
    });
  }
});
