import { expect, nas, test } from './lib/fixtures.mjs';
import { DEC, installPhotoDevice, item, library, PIXEL } from './photos-device.mjs';

const photoLists = async (bridge) => (await bridge.calls((name) => name === 'photo_list')).map((call) => call.args.request.offset);
const button = (page, name) => page.getByRole('button', { name, exact: true });

// Each height the timeline's rows had in a frame they were drawn in: a resize
// observer reports after the frame's layout, and is set on the rows as soon as
// they are in the document, before any frame draws them.
function recordTimelineHeights() {
  window.__timelineHeights = [];
  const watched = new WeakSet();
  const sizes = new ResizeObserver((entries) => entries.forEach((entry) => window.__timelineHeights.push(entry.borderBoxSize[0].blockSize)));
  new MutationObserver(() => {
    const rows = document.querySelector('.photos__rows');
    if (rows && !watched.has(rows)) {
      watched.add(rows);
      sizes.observe(rows);
    }
  }).observe(document, { childList: true, subtree: true });
}

test.describe('Photos timeline paging', () => {
  test.use({ locale: 'en-US', timezoneId: 'UTC', viewport: { width: 1280, height: 800 } });

  test.beforeEach(async ({ page, app }) => {
    const lib = library();
    lib.personal.items = Array.from({ length: 400 }, (_, i) => item(i + 1, DEC - i * 3600));
    await page.addInitScript(recordTimelineHeights);
    await page.addInitScript(installPhotoDevice, { library: lib, hold: [], pixel: PIXEL, replies: {} });
    await page.clock.setFixedTime(new Date('2026-12-15T12:00:00Z'));
    await app.open('/app/photos');
    await app.setStore({ activeNas: nas() });
    await expect(page.locator('.photos__tile').first()).toBeVisible();
  });

  test('scrolling to the end of the timeline loads the next page, and only then', async ({ page, bridge }) => {
    expect(await photoLists(bridge)).toEqual([0]);
    const content = page.locator('.photos__content');
    await content.evaluate((element) => element.scrollTo(0, element.scrollHeight));
    await expect.poll(() => photoLists(bridge)).toEqual([0, 72]);
    // Each further scroll to the end asks for the page after, until the device has no more.
    await expect
      .poll(async () => {
        await content.evaluate((element) => element.scrollTo(0, element.scrollHeight));
        return photoLists(bridge);
      })
      .toEqual([0, 72, 144, 216, 288, 360]);
    await expect(button(page, 'Load more')).toHaveCount(0);
  });

  // The observer that asks for the next page sees the end of the timeline from
  // the first frame: a first frame laid out for no width (tiles of a pixel, the
  // end in sight) told it the end was seen already, and a scroll to the end
  // before the next frame then asked for nothing.
  test('the timeline is drawn at its laid-out height from its first frame', async ({ page }) => {
    const height = await page.locator('.photos__rows').evaluate((rows) => rows.getBoundingClientRect().height);
    await expect.poll(() => page.evaluate(() => window.__timelineHeights)).toEqual([height]);
  });

  test('the keyboard loads the next page with the Load more button', async ({ page, bridge }) => {
    await button(page, 'Load more').focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => photoLists(bridge)).toContain(72);
  });
});
