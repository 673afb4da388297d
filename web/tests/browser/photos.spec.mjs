import { expect, nas, test } from './lib/fixtures.mjs';
import { DEC, installPhotoDevice, item, library, PIXEL } from './photos-device.mjs';

const view = (page) => page.locator('.photos');
const tiles = (page) => page.locator('.photos__tile');
const tile = (page, name) => page.locator(`.photos__tile[title="${name}"]`);
const tileNames = (page) => tiles(page).evaluateAll((list) => list.map((element) => element.getAttribute('title')));
const banner = (page) => page.locator('.photos__error');
const toast = (page) => page.locator('.photos__toast');
const viewer = (page) => page.locator('.photos__viewer');
const button = (page, name) => page.getByRole('button', { name, exact: true });
const photoCalls = async (bridge, cmd) => (await bridge.calls((name) => name === cmd)).map((call) => call.args);

test.describe('Photos', () => {
  test.use({ locale: 'en-US', timezoneId: 'UTC' });
  // Each flow takes many steps; on a loaded machine a step can take a second.
  test.describe.configure({ timeout: 120_000 });
  let pageErrors;

  test.beforeEach(async ({ page }) => {
    pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
  });
  test.afterEach(() => expect(pageErrors).toEqual([]));

  /** With `clock` 'manual' timers move only when a test says so; otherwise only the date stands still. */
  async function openView(page, app, { lib = library(), hold = [], replies = {}, clock = 'fixed' } = {}) {
    await page.addInitScript(installPhotoDevice, { library: lib, hold, pixel: PIXEL, replies });
    if (clock === 'manual') await page.clock.install({ time: new Date('2026-12-15T12:00:00Z') });
    else await page.clock.setFixedTime(new Date('2026-12-15T12:00:00Z'));
    await app.open('/app/photos');
    if (clock === 'manual') await page.clock.pauseAt(new Date('2026-12-15T12:01:00Z'));
    await app.signIn();
    await expect(view(page)).toBeVisible();
  }

  test('shows the timeline by month with the total, filters, and loads further pages of 72', async ({ page, app, bridge }) => {
    const lib = library();
    // 75 items: a full first page, then three more.
    lib.personal.items = Array.from({ length: 75 }, (_, i) => item(i + 1, DEC - i * 3600, i === 1 ? { type: 'video', filename: 'clip.mp4' } : {}));
    await openView(page, app, { lib });
    await expect(page.locator('.photos__heading p')).toHaveText('75 items on your NAS');
    await expect(page.locator('.photos__group-title').first()).toHaveText('December 202672');
    expect(await photoCalls(bridge, 'photo_list')).toEqual([{ request: { offset: 0, limit: 72, shared: false, album_id: null } }]);
    expect(await photoCalls(bridge, 'photo_count')).toEqual([{ shared: false }]);
    expect(await photoCalls(bridge, 'photo_list_albums')).toEqual([{ request: { offset: 0, limit: 500, shared: false } }]);
    // Thumbnails: size "m", the item's cache key, never more than 8 at once.
    await expect(tile(page, 'photo-1.jpg').locator('img')).toHaveAttribute('src', PIXEL);
    const thumbs = await photoCalls(bridge, 'photo_get_thumbnail');
    expect(thumbs[0]).toEqual({ request: { id: 1, cache_key: '1_1700000000', size: 'm', shared: false } });
    await expect(tile(page, 'clip.mp4').locator('.photos__video-badge')).toBeVisible();
    // A tile's caption is drawn while the pointer is on it, and only then.
    const caption = tile(page, 'photo-3.jpg').locator('.photos__tile-name');
    await expect(caption).toBeHidden();
    await tile(page, 'photo-3.jpg').hover();
    await expect(caption).toBeVisible();
    await expect(caption).toHaveText('photo-3.jpg');
    await expect(caption).toHaveCSS('opacity', '1');
    await page.mouse.move(0, 0);
    await expect(caption).toBeHidden();

    // A pointer click would scroll the button into sight first, and the timeline's end in
    // sight asks for the page itself, taking the button away under the click: the
    // click is sent to the button where it is.
    await button(page, 'Load more').dispatchEvent('click');
    await expect(button(page, 'Load more')).toHaveCount(0);
    // The month's title is drawn at the top, with the new count.
    await page.locator('.photos__content').evaluate((element) => element.scrollTo(0, 0));
    await expect(page.locator('.photos__group-title').first()).toHaveText('December 202675');
    await expect(button(page, 'Load more')).toHaveCount(0);
    expect((await photoCalls(bridge, 'photo_list'))[1]).toEqual({ request: { offset: 72, limit: 72, shared: false, album_id: null } });

    await button(page, 'Videos').click();
    await expect(tiles(page)).toHaveCount(1);
    lib.personal.items = [item(1, DEC)];
    await page.evaluate(() => (window.__photos.library.personal.items = [window.__photos.library.personal.items[0]]));
    await button(page, 'Refresh').click();
    await expect(page.locator('.photos__empty h3')).toHaveText('No photos found');
    await expect(button(page, 'Load more')).toHaveCount(0);
  });

  for (const [size, searchOnItsOwnLine] of [
    [{ width: 960, height: 640 }, true],
    [{ width: 1280, height: 800 }, false],
  ]) {
    test(`the header keeps everything inside the view at ${size.width}x${size.height}`, async ({ page, app }) => {
      await page.setViewportSize(size);
      await openView(page, app);
      await expect(tiles(page).first()).toBeVisible();
      const { header, parts, search, heading } = await page.evaluate(() => {
        const box = (element) => {
          const { left, right, top, bottom, width } = element.getBoundingClientRect();
          return { left, right, top, bottom, width };
        };
        const element = document.querySelector('.photos__header');
        return {
          header: box(element),
          parts: [...element.children].map((child) => ({ name: child.className, ...box(child) })),
          search: box(element.querySelector('.photos__search')),
          heading: box(element.querySelector('.photos__heading')),
        };
      });
      for (const part of parts) {
        expect(part.left, part.name).toBeGreaterThanOrEqual(header.left);
        expect(part.right, part.name).toBeLessThanOrEqual(header.right);
      }
      expect(search.width).toBeGreaterThanOrEqual(200);
      expect(search.top >= heading.bottom).toBe(searchOnItsOwnLine);
    });
  }

  test('keeps at most 8 thumbnails in flight and retries a failed one after 450 and 900 ms', async ({ page, app, bridge }) => {
    const lib = library();
    lib.personal.items = Array.from({ length: 20 }, (_, i) => item(i + 1, DEC - i * 60));
    await openView(page, app, { lib, hold: ['photo_get_thumbnail'], clock: 'manual' });
    await expect.poll(() => page.evaluate(() => window.__photos.held.length)).toBe(8);
    await page.evaluate(() => window.__photos.release('photo_get_thumbnail'));
    await expect.poll(() => page.evaluate(() => window.__photos.held.length)).toBe(8);
    expect(await page.evaluate(() => window.__photos.thumbnails.peak)).toBe(8);
    // A tile waiting for its picture shows the turning icon after 250 ms; the one whose picture came at once never did.
    const spinners = tiles(page).locator('.photos__thumb-loading svg.spin');
    await expect(tiles(page).locator('img')).toHaveCount(1);
    await expect(tiles(page).locator('.photos__thumb-loading')).toHaveCount(19);
    await page.clock.runFor(249);
    await expect(spinners).toHaveCount(0);
    await page.clock.runFor(1);
    await expect(spinners).toHaveCount(19);
    await page.evaluate(() => {
      window.__photos.holding.clear();
      while (window.__photos.release('photo_get_thumbnail'));
    });
    await expect(tiles(page).locator('img')).toHaveCount(20);

    // A picture that fails twice shows after 1,350 ms of waiting; one that fails three times shows the fallback.
    await page.evaluate(() => {
      window.__photos.thumbnails.failures['1:xl'] = 2;
      window.__photos.thumbnails.failures['2:xl'] = 3;
    });
    await tile(page, 'photo-1.jpg').click();
    await expect(viewer(page).locator('.photos__thumb-loading')).toBeVisible();
    await page.clock.runFor(449);
    expect((await photoCalls(bridge, 'photo_get_thumbnail')).filter((call) => call.request.size === 'xl')).toHaveLength(1);
    await page.clock.runFor(901);
    await expect(viewer(page).locator('img.photos__viewer-image')).toBeVisible();
    expect((await photoCalls(bridge, 'photo_get_thumbnail')).filter((call) => call.request.size === 'xl')).toHaveLength(3);
    await page.keyboard.press('ArrowRight');
    await page.clock.runFor(1400);
    await expect(viewer(page).locator('.photos__thumb-fallback')).toBeVisible();
  });

  test('drops replies that arrive after the space, album or search changed', async ({ page, app, bridge }) => {
    await openView(page, app, { hold: ['photo_list'] });
    // The first personal page is still on its way when the user switches to the shared space.
    await button(page, ' Shared').click();
    await expect.poll(() => page.evaluate(() => window.__photos.held.length)).toBe(2);
    await page.evaluate(() => window.__photos.release('photo_list')); // the personal page: dropped
    await page.evaluate(() => window.__photos.release('photo_list'));
    await expect(tiles(page)).toHaveCount(2);
    expect(await tileNames(page)).toEqual(['family.jpg', 'garden.jpg']);
    await page.evaluate(() => window.__photos.holding.clear());

    // A search whose reply comes after the field was cleared leaves the whole space on screen.
    await page.evaluate(() => window.__photos.holding.add('photo_search'));
    await page.getByLabel('Search photos').fill('garden');
    await expect.poll(async () => (await photoCalls(bridge, 'photo_search')).length).toBe(1);
    expect((await photoCalls(bridge, 'photo_search'))[0]).toEqual({ request: { keyword: 'garden', offset: 0, limit: 72, shared: true } });
    await button(page, 'Clear search').click();
    await expect(tiles(page)).toHaveCount(2);
    await page.evaluate(() => window.__photos.release('photo_search'));
    await expect.poll(() => page.evaluate(() => window.__photos.held.length)).toBe(0);
    await expect(page.locator('.photos__loading')).toHaveCount(0);
    expect(await tileNames(page)).toEqual(['family.jpg', 'garden.jpg']);
    // In the shared space no album edits are offered.
    await tile(page, 'family.jpg').click({ button: 'right' });
    await expect(page.locator('.photos__selection-bar')).toBeVisible();
    await expect(button(page, ' Add to album')).toHaveCount(0);
    await expect(button(page, ' Share')).toBeVisible();
    // A switch back empties the selection and asks the personal space again.
    await button(page, ' Personal').click();
    await expect(page.locator('.photos__selection-bar')).toHaveCount(0);
    await expect(tiles(page)).toHaveCount(4);
    expect((await photoCalls(bridge, 'photo_list_albums')).map((call) => call.request.shared)).toEqual([false, true, false]);
  });

  test('creates, fills, opens, empties, renames and deletes an album', async ({ page, app, bridge }) => {
    await openView(page, app);
    await expect(tiles(page)).toHaveCount(4);
    await button(page, ' Albums').click();
    await button(page, ' New album').click();
    const nameDialog = page.getByRole('dialog', { name: 'Create album' });
    await expect(nameDialog.getByLabel('Album name')).toBeFocused();
    await expect(nameDialog.getByRole('button', { name: 'Create' })).toBeDisabled();
    await nameDialog.getByLabel('Album name').fill('   ');
    await expect(nameDialog.getByRole('button', { name: 'Create' })).toBeDisabled();
    await nameDialog.getByLabel('Album name').fill('  Trip  ');
    await nameDialog.getByLabel('Album name').press('Enter');
    await expect(toast(page)).toHaveText('Album created.');
    expect(await photoCalls(bridge, 'photo_create_album')).toEqual([{ name: 'Trip' }]);
    await expect(page.locator('.photos__album-card')).toHaveCount(2);

    await button(page, ' Timeline').click();
    await page.getByRole('checkbox', { name: 'Select harbour.jpg' }).click();
    await tile(page, 'ridge.jpg').click(); // with a selection, a click selects
    await expect(page.locator('.photos__selection-count')).toHaveText('2 selected');
    await button(page, ' Add to album').click();
    await page.locator('.photos__album-picker button', { hasText: 'Trip' }).click();
    await expect(toast(page)).toHaveText('Added 2 items to “Trip”.');
    expect(await photoCalls(bridge, 'photo_add_to_album')).toEqual([{ request: { album_id: 100, item_ids: [1, 3] } }]);

    await button(page, ' Albums').click();
    await page.locator('.photos__album-name', { hasText: 'Trip' }).click();
    await expect(page.locator('.photos__album-banner')).toContainText('Trip2 items');
    await expect(tiles(page)).toHaveCount(2);
    expect((await photoCalls(bridge, 'photo_list')).at(-1)).toEqual({ request: { offset: 0, limit: 72, shared: false, album_id: 100 } });
    await tile(page, 'ridge.jpg').click({ button: 'right' });
    await button(page, ' Remove from album').click();
    await expect(page.locator('.confirm-dialog, [role="dialog"]').filter({ hasText: 'Remove from album?' })).toContainText(
      'Remove 1 selected item from “Trip”? The original files will remain on the NAS.',
    );
    await page.locator('.confirm-dialog').getByRole('button', { name: 'Remove', exact: true }).click();
    await expect(toast(page)).toHaveText('Items removed from the album.');
    await expect(tiles(page)).toHaveCount(1);
    // The banner counts what the album holds now.
    await expect(page.locator('.photos__album-banner')).toContainText('Trip1 items');

    await button(page, ' All photos').click();
    await expect(tiles(page)).toHaveCount(4);
    await button(page, ' Albums').click();
    const card = page.locator('.photos__album-card', { hasText: 'Trip' });
    await card.hover();
    await card.getByRole('button', { name: 'Rename album' }).click();
    await page.getByLabel('Album name').fill('Trip 2026');
    await page.getByRole('button', { name: 'Save' }).click();
    await expect(toast(page)).toHaveText('Album renamed.');
    expect(await photoCalls(bridge, 'photo_rename_album')).toEqual([{ request: { id: 100, name: 'Trip 2026' } }]);
    const renamed = page.locator('.photos__album-card', { hasText: 'Trip 2026' });
    await renamed.hover();
    await renamed.getByRole('button', { name: 'Delete album' }).click();
    await button(page, 'Delete album').last().click();
    await expect(toast(page)).toHaveText('Album deleted.');
    expect(await photoCalls(bridge, 'photo_delete_album')).toEqual([{ id: 100 }]);
    await expect(page.locator('.photos__album-card')).toHaveCount(1);
  });

  test('Escape closes the album dialogs, with focus in them, and sends nothing', async ({ page, app, bridge }) => {
    await openView(page, app);
    await expect(tiles(page)).toHaveCount(4);
    await page.getByRole('checkbox', { name: 'Select harbour.jpg' }).click();
    await button(page, ' Add to album').click();
    const picker = page.getByRole('dialog', { name: 'Add to album' });
    await expect(picker).toBeVisible();
    expect(await picker.evaluate((element) => element.contains(document.activeElement))).toBe(true);
    await page.keyboard.press('Escape');
    await expect(picker).toHaveCount(0);
    await expect(page.locator('.photos__selection-count')).toHaveText('1 selected');

    await button(page, ' Albums').click();
    await button(page, ' New album').click();
    const nameDialog = page.getByRole('dialog', { name: 'Create album' });
    await nameDialog.getByLabel('Album name').fill('Trip');
    await page.keyboard.press('Escape');
    await expect(nameDialog).toHaveCount(0);
    expect(await photoCalls(bridge, 'photo_create_album')).toEqual([]);
  });

  test('the viewer steps through the visible items, rates, shows details and deletes', async ({ page, app, bridge }) => {
    await openView(page, app);
    await tile(page, 'harbour.jpg').click();
    await expect(viewer(page)).toHaveAttribute('aria-label', 'harbour.jpg');
    await expect(button(page, 'Previous')).toBeDisabled();
    expect((await photoCalls(bridge, 'photo_get_thumbnail')).at(-1).request).toMatchObject({ id: 1, size: 'xl' });
    await button(page, 'Information').click();
    await expect(page.locator('.photos__info-row')).toHaveText([
      'Filenameharbour.jpg',
      'TypePhoto',
      'TakenDec 10, 2026, 12:00 AM',
      'Size2.3 MB',
      'Resolution4032 × 3024',
      'CameraFujifilm X-T30',
      'Focal length23 mm',
      'ISO200',
      'DescriptionAbout harbour.jpg',
    ]);
    await page.keyboard.press('ArrowRight');
    await expect(viewer(page)).toHaveAttribute('aria-label', 'kayak.mp4');
    await expect(page.locator('.photos__info-panel')).toHaveCount(0);
    await expect(page.locator('.photos__viewer-play')).toBeVisible();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight'); // the last item: nothing further
    await expect(viewer(page)).toHaveAttribute('aria-label', 'old-scan.jpg');
    await expect(button(page, 'Next')).toBeDisabled();
    await page.keyboard.press('ArrowLeft');
    await expect(viewer(page)).toHaveAttribute('aria-label', 'ridge.jpg');

    // Rated 3 elsewhere: a favourite; the toggle sets 0, then 1.
    await expect(button(page, 'Favorite')).toHaveAttribute('aria-pressed', 'true');
    await button(page, 'Favorite').click();
    await expect(toast(page)).toHaveText('Removed from favorites.');
    await button(page, 'Favorite').click();
    await expect(toast(page)).toHaveText('Added to favorites.');
    expect((await photoCalls(bridge, 'photo_set_rating')).map((call) => call.request)).toEqual([
      { id: 3, rating: 0, shared: false },
      { id: 3, rating: 1, shared: false },
    ]);

    // While the confirmation is open the viewer's keys do nothing.
    await button(page, 'Delete').click();
    await expect(page.getByText('Delete ridge.jpg?')).toBeVisible();
    await page.keyboard.press('ArrowLeft');
    await expect(viewer(page)).toHaveAttribute('aria-label', 'ridge.jpg');
    await button(page, 'Delete permanently').click();
    await expect(toast(page)).toHaveText('Item deleted from the NAS.');
    await expect(viewer(page)).toHaveCount(0);
    await expect(page.locator('.photos__heading p')).toHaveText('3 items on your NAS');
    expect(await photoCalls(bridge, 'photo_delete_items')).toEqual([{ request: { ids: [3], shared: false } }]);
    await tile(page, 'harbour.jpg').click();
    await page.keyboard.press('Escape');
    await expect(viewer(page)).toHaveCount(0);
  });

  test('downloads are saved by the app, and share links never carry the session', async ({ page, app, bridge, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    bridge.answer('download_progress', { ok: [] });
    await openView(page, app);
    await tile(page, 'harbour.jpg').click({ button: 'right' });
    await tile(page, 'ridge.jpg').click({ button: 'right' });
    await button(page, ' Download').click();
    await expect(toast(page)).toHaveText('Photo archive download started.');
    const started = await photoCalls(bridge, 'photo_download');
    expect(started.map((args) => args.request)).toEqual([{ ids: [1, 3], shared: false }]);
    await expect(page.locator('[data-testid="download"][data-state="done"] .downloads__name')).toHaveText('SynologyPhotos.zip');
    expect(await bridge.calls((cmd) => cmd === 'plugin:opener|open_url' || cmd === 'photo_download_url')).toEqual([]);

    await button(page, ' Share').click();
    await expect(toast(page)).toHaveText('Share link copied to the clipboard.');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('https://127.0.0.1:5001/mo/sharing/AbC123xyz');

    // Only a passphrase: the device's origin, never the download URL's session id.
    await page.evaluate(() => (window.__photos.shareReply = { success: true, data: { passphrase: 'Pp9' } }));
    await button(page, ' Share').click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('https://127.0.0.1:5001/webapi/mo/sharing/Pp9');

    // Neither: nothing copied, the failure shown.
    await page.evaluate(() => navigator.clipboard.writeText('unchanged'));
    await page.evaluate(() => (window.__photos.shareReply = { success: true, data: {} }));
    await button(page, ' Share').click();
    await expect(banner(page)).toContainText('Could not create a share link: the NAS gave no share link');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('unchanged');
  });

  test('a share that fails inside the viewer says so inside the viewer; a failed download says so in the downloads panel', async ({ page, app }) => {
    await openView(page, app);
    await page.evaluate(() => {
      window.__photos.shareReply = { success: false, error: { code: 105 } };
      window.__photos.rejections.photo_download = 'Network error: connection refused';
    });
    await tiles(page).first().click();
    const inside = viewer(page).locator('.photos__viewer-error');
    await viewer(page).getByRole('button', { name: 'Share', exact: true }).click();
    await expect(inside).toContainText('Synology error 105');
    await inside.getByRole('button', { name: 'Close' }).click();
    await expect(inside).toHaveCount(0);

    // The app saves downloads itself: their failures show in the downloads panel.
    await viewer(page).getByRole('button', { name: 'Download', exact: true }).click();
    await expect(page.getByTestId('downloads').getByRole('alert')).toHaveText('Download failed: Network error: connection refused');
    await expect(inside).toHaveCount(0);
  });

  test('a refused album edit says so inside the dialog it was asked in', async ({ page, app }) => {
    await openView(page, app, {
      replies: { photo_add_to_album: { success: false, error: { code: 641 } }, photo_create_album: { success: false, error: { code: 642 } } },
    });
    await page.getByRole('checkbox', { name: 'Select harbour.jpg' }).click();
    await button(page, ' Add to album').click();
    const picker = page.getByRole('dialog', { name: 'Add to album' });
    await picker.locator('.photos__album-picker button', { hasText: 'Summer' }).click();
    await expect(picker.locator('.photos__modal-error')).toContainText('Synology error 641');
    await picker.getByRole('button', { name: ' Create new album' }).click();
    const naming = page.getByRole('dialog', { name: 'Create album' });
    await expect(naming.locator('.photos__modal-error')).toHaveCount(0);
    await naming.getByLabel('Album name').fill('Trip');
    await naming.getByRole('button', { name: 'Create' }).click();
    await expect(naming.locator('.photos__modal-error')).toContainText('Synology error 642');
  });

  test('an ended session is named as such, with one way to sign in again, and no zero or empty list', async ({ page, app, bridge }) => {
    const ended = { success: false, error: { code: 119 } };
    bridge.answer('nas_login', { ok: { success: false, error: 'No such account or incorrect password', error_code: 400 } });
    await openView(page, app, { replies: { photo_list: ended, photo_count: ended, photo_list_albums: { success: false, error: { code: 106 } } } });
    await app.setStore({ connections: [nas()] });
    const notice = page.locator('[data-device-state]');
    await expect(notice).toHaveAttribute('data-device-state', 'session-ended');
    await expect(notice).toContainText('The session with the device has ended');
    await expect(notice).toContainText('DSM error 119');
    await expect(banner(page)).toHaveCount(0);
    await expect(page.locator('.photos__empty')).toHaveCount(0);
    await expect(page.locator('.photos__heading p')).toHaveText('Item count not known');

    await button(page, ' Albums').click();
    await expect(notice).toContainText('DSM error 106');
    await expect(page.getByText('No albums yet')).toHaveCount(0);
    await notice.getByRole('button', { name: 'Sign in again' }).click();
    await expect.poll(async () => (await bridge.calls((cmd) => cmd === 'nas_login')).length).toBe(1);
  });

  test('shows the refusal of a device without the photo service', async ({ page, app }) => {
    await openView(page, app, { replies: { photo_list: { success: false, error: { code: 102 } } } });
    await expect(banner(page)).toContainText(
      'Loading photos failed (Synology error 102). Make sure Synology Photos is installed and this NAS account can access it.',
    );
    await expect(page.locator('.photos__empty')).toHaveCount(0);
    await banner(page).getByRole('button').click();
    await expect(banner(page)).toHaveCount(0);
  });
});
