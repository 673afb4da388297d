// The Photos grid by keyboard alone: the whole grid is one Tab stop, the arrows
// move between tiles (up and down by row, across month groups), Home and End to
// either end, Space selects the focused tile and Enter opens it.
import { expect, nas, test } from './lib/fixtures.mjs';
import { DEC, installPhotoDevice, item, NOV, PIXEL } from './photos-device.mjs';

const NAS = nas();
// Two month groups of several rows each.
const LIBRARY = {
  personal: {
    items: [
      ...Array.from({ length: 17 }, (_, index) => item(index + 1, DEC - index * 60)),
      ...Array.from({ length: 5 }, (_, index) => item(index + 101, NOV - index * 60)),
    ],
    albums: [],
  },
  shared: { items: [], albums: [] },
};

const tiles = (page) => page.locator('.photos__tile');

async function openGrid({ page, app }) {
  await page.addInitScript(installPhotoDevice, { library: LIBRARY, hold: [], pixel: PIXEL, replies: {} });
  await app.open('/app/photos');
  await app.setStore({ activeNas: NAS });
  await expect(tiles(page)).toHaveCount(22);
  await page.mouse.move(1, 1);
}

/** The focused tile: its name and where it sits. */
const focused = (page) =>
  page.evaluate(() => {
    const active = document.activeElement;
    if (!active?.matches('.photos__tile')) return null;
    const box = active.getBoundingClientRect();
    return { name: active.title, x: Math.round(box.left), y: Math.round(box.top) };
  });

test.describe('Photos grid by keyboard', () => {
  for (const size of [
    { width: 960, height: 640 },
    { width: 1440, height: 900 },
  ]) {
    test(`one Tab stop for the grid; the arrows, Home and End walk it by row at ${size.width}x${size.height}`, async ({ page, app }) => {
      await page.setViewportSize(size);
      await openGrid({ page, app });
      const names = await tiles(page).evaluateAll((all) => all.map((tile) => tile.title));
      // Tab from the last filter enters the grid at its first tile, and the next Tab leaves it.
      await page.locator('.photos__filter').last().focus();
      await page.keyboard.press('Tab');
      expect((await focused(page))?.name).toBe(names[0]);
      await page.keyboard.press('Tab');
      expect(await focused(page)).toBeNull();
      expect(await page.evaluate(() => !!document.activeElement.closest('.photos__rows'))).toBe(false);

      await page.keyboard.press('Shift+Tab');
      const first = await focused(page);
      expect(first.name).toBe(names[0]);
      await page.keyboard.press('ArrowRight');
      expect((await focused(page)).name).toBe(names[1]);
      await page.keyboard.press('ArrowLeft');
      expect((await focused(page)).name).toBe(names[0]);
      // Down: the tile under it in the next row; up again: back.
      await page.keyboard.press('ArrowDown');
      const below = await focused(page);
      expect(below.x).toBe(first.x);
      expect(below.y).toBeGreaterThan(first.y);
      await page.keyboard.press('ArrowUp');
      expect(await focused(page)).toEqual(first);
      // Down through every row reaches the second month's group.
      for (let press = 0; press < 10; press += 1) await page.keyboard.press('ArrowDown');
      expect(names.indexOf((await focused(page)).name)).toBeGreaterThanOrEqual(17);
      await page.keyboard.press('End');
      expect((await focused(page)).name).toBe(names[names.length - 1]);
      await page.keyboard.press('Home');
      expect((await focused(page)).name).toBe(names[0]);

      // The grid stays one stop from the tile focused last, and no check circle is a stop.
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      const third = (await focused(page)).name;
      await page.locator('.photos__filter').last().focus();
      await page.keyboard.press('Tab');
      expect((await focused(page)).name).toBe(third);
      expect(await page.locator('.photos__rows [tabindex="0"], .photos__rows button:not([tabindex])').count()).toBe(1);
    });
  }

  test('Space selects the focused tile, Enter opens it, also while a selection is made', async ({ page, app }) => {
    await openGrid({ page, app });
    const count = page.locator('.photos__selection-count');
    await page.locator('.photos__filter').last().focus();
    await page.keyboard.press('Tab');
    const name = (await focused(page)).name;
    const check = page.getByRole('checkbox', { name: `Select ${name}` });
    await page.keyboard.press('Space');
    await expect(check).toHaveAttribute('aria-checked', 'true');
    await expect(count).toHaveText('1 selected');
    // The check circle shows on the focused tile.
    await expect(check).toHaveCSS('opacity', '1');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Space');
    await expect(count).toHaveText('2 selected');
    await page.keyboard.press('Space');
    await expect(count).toHaveText('1 selected');
    await expect(page.locator('.photos__viewer')).toHaveCount(0);
    // Enter opens the focused tile's item even while a selection is made.
    const opened = (await focused(page)).name;
    await page.keyboard.press('Enter');
    await expect(page.locator('.photos__viewer')).toBeVisible();
    await expect(page.locator('.photos__viewer')).toHaveAttribute('aria-label', opened);
    await expect(count).toHaveText('1 selected');
    await page.keyboard.press('Escape');
    await expect(page.locator('.photos__viewer')).toHaveCount(0);
    expect((await focused(page))?.name).toBe(opened);
  });
});
