import { expect, nas, test } from './lib/fixtures.mjs';
import { entry, folder, SHARES, sharesReply } from './file-station-replies.mjs';

// A folder of 2,500 files that the device answers in pages as `file_list`
// does: without a range the first 200 by name, else `limit` entries from
// `offset`, always with the folder's total.
const COUNT = 2_500;

function installBigFolder({ count }) {
  let inner = window.__TARVELO_INTERNALS__;
  const names = Array.from({ length: count }, (_, i) => `file ${String(i + 1).padStart(5, '0')}.txt`);
  const wrapper = {
    invoke(cmd, args) {
      if (cmd !== 'file_list' || args?.request?.folder_path !== '/big') return inner.invoke(cmd, args);
      window.__TARVELO_FAKE__.record(cmd, args);
      const { offset = 0, limit = 200 } = args.request;
      const files = names
        .slice(offset, offset + limit)
        .map((name) => ({ isdir: false, name, path: `/big/${name}`, additional: { size: 1, time: { mtime: 1_700_000_000 } } }));
      return Promise.resolve({ success: true, data: { files, offset, total: count } });
    },
  };
  Object.defineProperty(window, '__TARVELO_INTERNALS__', { configurable: true, get: () => wrapper, set: (bridge) => (inner = bridge) });
}

const rows = (page) => page.locator('.filestation__item');
const row = (page, name) => rows(page).filter({ has: page.locator('.filestation__item-name', { hasText: new RegExp(`^${name}$`) }) });
const statusBar = (page) => page.locator('.filestation__statusbar');
const name = (n) => `file ${String(n).padStart(5, '0')}.txt`;

test.describe('File Station paging', () => {
  test.use({ locale: 'en-US', timezoneId: 'UTC', viewport: { width: 960, height: 640 } });

  test.beforeEach(async ({ page, app, bridge }) => {
    bridge.answer('file_list_shares', { ok: sharesReply([...SHARES, folder('/big')]) });
    bridge.answer('file_download', { ok: { name: name(2001), path: `/home/u/Downloads/${name(2001)}` } });
    bridge.answer('download_progress', { ok: [] });
    await page.addInitScript(installBigFolder, { count: COUNT });
    await app.open('/app/files');
    await app.setStore({ activeNas: nas() });
    await row(page, 'big').click();
    await expect(row(page, name(1))).toHaveCount(1);
  });

  test('entry 2,001 is reached by scrolling, opened and selected; the count is the device total; only rows in sight are drawn', async ({ page, bridge }) => {
    await expect(statusBar(page)).toContainText(`${COUNT} items`);
    const list = page.locator('.filestation__items');
    // Scroll to the end of what is loaded until entry 2,001 is loaded, then to it.
    await expect
      .poll(() =>
        list.evaluate((element) => {
          element.scrollTop = element.scrollHeight;
          return Math.max(...[...element.querySelectorAll('[data-row]')].map((item) => Number(item.dataset.row)));
        }),
      )
      .toBeGreaterThanOrEqual(2000);
    await list.evaluate((element) => (element.scrollTop = 2000 * element.querySelector('[data-row]').offsetHeight - 100));
    await expect(row(page, name(2001))).toHaveCount(1);
    expect(await rows(page).count()).toBeLessThan(100);
    await row(page, name(2001)).locator('input[type="checkbox"]').check();
    await expect(statusBar(page)).toContainText('1 selected');
    await row(page, name(2001)).dblclick();
    await expect.poll(async () => (await bridge.calls((cmd) => cmd === 'file_download')).map((call) => call.args.path)).toEqual([`/big/${name(2001)}`]);

    // The pages asked for follow each other without a gap or an overlap.
    const asked = (await bridge.calls((cmd) => cmd === 'file_list')).map((call) => call.args.request);
    expect(asked[0]).toEqual({ folder_path: '/big' });
    let next = 200;
    for (const request of asked.slice(1)) {
      expect(request.offset).toBe(next);
      next += request.limit;
    }
    expect(next).toBeGreaterThanOrEqual(2001);
  });

  test('the arrow keys, Home and End move across pages and through rows out of sight', async ({ page }) => {
    await row(page, name(1)).focus();
    await page.keyboard.press('End');
    await expect(page.locator(':focus .filestation__item-name')).toHaveText(name(200));
    // Reaching the end of the loaded rows asks for the next page; End goes on into it.
    await expect
      .poll(async () => {
        await page.keyboard.press('End');
        return page.locator(':focus .filestation__item-name').textContent();
      })
      .toBe(name(COUNT));
    await page.keyboard.press('ArrowUp');
    await expect(page.locator(':focus .filestation__item-name')).toHaveText(name(COUNT - 1));
    await page.keyboard.press('Home');
    await expect(page.locator(':focus .filestation__item-name')).toHaveText(name(1));
    await page.keyboard.press('ArrowDown');
    await expect(page.locator(':focus .filestation__item-name')).toHaveText(name(2));
  });
});
