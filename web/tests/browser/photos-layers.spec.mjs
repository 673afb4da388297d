import { expect, nas, test } from './lib/fixtures.mjs';
import { playTrackThenOpen } from './lib/player.mjs';
import { installPhotoDevice, library, PIXEL } from './photos-device.mjs';

// The Photos view's layers with a track playing: the viewer, the album dialogs, the
// busy marker and the toast lie over the footer and the mini player, where a user
// sees them and can click them.

const DEVICE = nas();

/** What is drawn on top at the centre of `box` (and at its bottom middle, when asked). */
async function layerOnTop(page, selector, point = 'centre') {
  return page.evaluate(
    ([sel, where]) => {
      const box = document.querySelector(sel).getBoundingClientRect();
      const y = where === 'bottom' ? box.bottom - 4 : box.top + box.height / 2;
      const top = document.elementFromPoint(box.left + box.width / 2, y);
      return (
        top?.closest('.photos__viewer, .photos__modal-backdrop, .photos__toast, .photos__busy, .mini-player, .app-footer')?.className.split(' ')[0] ??
        top?.tagName
      );
    },
    [selector, point],
  );
}

test.describe('Photos layers over the window', () => {
  test.describe.configure({ timeout: 120_000 });

  test.beforeEach(async ({ page, app, bridge }) => {
    await page.addInitScript(installPhotoDevice, { library: library(), hold: ['photo_share_link'], pixel: PIXEL, replies: {} });
    await playTrackThenOpen({ page, app, bridge }, DEVICE, '/app/photos');
    await expect(page.locator('.photos__tile').first()).toBeVisible();
  });

  for (const size of [
    { width: 960, height: 640 },
    { width: 1440, height: 900 },
  ]) {
    test(`the viewer covers the footer and the mini player at ${size.width}x${size.height}`, async ({ page }) => {
      await page.setViewportSize(size);
      await page.locator('.photos__tile').first().click();
      await expect(page.locator('.photos__viewer')).toBeVisible();
      expect(await layerOnTop(page, '.mini-player')).toBe('photos__viewer');
      expect(await layerOnTop(page, '.app-footer')).toBe('photos__viewer');
      // The information panel reaches the window's bottom edge, over both strips.
      await page.getByRole('button', { name: 'Information', exact: true }).click();
      expect(await layerOnTop(page, '.photos__info-panel', 'bottom')).toBe('photos__viewer');
      // ...and leaves the Next button beside it, where a click reaches it.
      const next = page.locator('.photos__viewer-nav--next');
      const [panel, button] = await Promise.all([page.locator('.photos__info-panel').boundingBox(), next.boundingBox()]);
      expect(button.x + button.width).toBeLessThanOrEqual(panel.x);
      await next.click();
      await expect(page.locator('.photos__viewer-title strong')).toHaveText('kayak.mp4');
    });
  }

  test('the album dialog backdrop, the busy marker and the toast lie over the mini player', async ({ page }) => {
    await page.getByRole('checkbox', { name: 'Select harbour.jpg' }).click();
    await page.getByRole('button', { name: ' Add to album', exact: true }).click();
    await expect(page.locator('.photos__modal')).toBeVisible();
    expect(await layerOnTop(page, '.mini-player')).toBe('photos__modal-backdrop');
    expect(await layerOnTop(page, '.app-footer')).toBe('photos__modal-backdrop');
    await page.locator('.photos__album-picker button', { hasText: 'Summer' }).click();
    await expect(page.locator('.photos__toast')).toBeVisible();
    expect(await layerOnTop(page, '.photos__toast')).toBe('photos__toast');
    expect(await layerOnTop(page, '.photos__toast', 'bottom')).toBe('photos__toast');

    // A share link waits on the device: the busy marker shows meanwhile, once the toast is gone.
    await expect(page.locator('.photos__toast')).toHaveCount(0);
    await page.locator('.photos__tile').first().click();
    await page.getByRole('button', { name: 'Share', exact: true }).click();
    await expect(page.locator('.photos__busy')).toBeVisible();
    await page.locator('.photos__viewer').getByRole('button', { name: 'Close', exact: true }).first().click();
    await expect(page.locator('.photos__viewer')).toHaveCount(0);
    expect(await layerOnTop(page, '.photos__busy')).toBe('photos__busy');
  });
});

test.describe('Photos states', () => {
  test.use({ locale: 'en-US', timezoneId: 'UTC' });
  test.describe.configure({ timeout: 120_000 });

  async function openView(page, app, { replies = {}, clock = 'fixed' } = {}) {
    await page.addInitScript(installPhotoDevice, { library: library(), hold: [], pixel: PIXEL, replies });
    if (clock === 'manual') await page.clock.install({ time: new Date('2026-12-15T12:00:00Z') });
    else await page.clock.setFixedTime(new Date('2026-12-15T12:00:00Z'));
    await app.open('/app/photos');
    if (clock === 'manual') await page.clock.pauseAt(new Date('2026-12-15T12:01:00Z'));
    await app.signIn();
    await expect(page.locator('.photos')).toBeVisible();
  }

  test('a toast shown again with the same text stays its full time from the second showing', async ({ page, app, bridge }) => {
    bridge.answer('download_progress', { ok: [] });
    await openView(page, app, { clock: 'manual' });
    await page.locator('.photos__tile[title="harbour.jpg"]').click();
    const download = page.locator('.photos__viewer').getByRole('button', { name: 'Download', exact: true });
    const toast = page.locator('.photos__toast');
    await download.click();
    await expect(toast).toHaveText('Download started.');
    await page.clock.runFor(2_000);
    await download.click();
    await expect.poll(async () => (await bridge.calls((cmd) => cmd === 'photo_download')).length).toBe(2);
    await page.clock.runFor(2_000);
    await expect(toast).toHaveText('Download started.');
    await page.clock.runFor(1_300);
    await expect(toast).toHaveCount(0);
  });

  test('a search keeps the count of the items on the NAS in the heading', async ({ page, app }) => {
    await openView(page, app);
    const heading = page.locator('.photos__heading p');
    await expect(heading).toHaveText('4 items on your NAS');
    await page.getByLabel('Search photos').fill('harbour');
    await expect(page.locator('.photos__tile')).toHaveCount(1);
    await expect(heading).toHaveText('4 items on your NAS');
    await page.getByLabel('Search photos').fill('nothing like it');
    await expect(page.locator('.photos__empty h3')).toHaveText('No matching photos');
    await expect(heading).toHaveText('4 items on your NAS');
  });

  test('a failed load shows its banner and no claim that the library is empty', async ({ page, app }) => {
    await openView(page, app, { replies: { photo_list: { success: false, error: { code: 102 } } } });
    await expect(page.locator('.photos__error')).toContainText('Loading photos failed (Synology error 102).');
    await expect(page.locator('.photos__loading')).toHaveCount(0);
    await expect(page.locator('.photos__empty')).toHaveCount(0);
  });

  test('the search box draws no square focus box inside its rounded border', async ({ page, app }) => {
    await openView(page, app);
    const search = page.getByLabel('Search photos');
    await search.focus();
    await expect(search).toHaveCSS('box-shadow', 'none');
    await expect(search).toHaveCSS('outline-style', 'none');
  });
});
