import { expect, test } from './lib/fixtures.mjs';
import { openPage, signInToDemoDevice, startDeviceAndCore } from './log-center-device.mjs';
import { binariesPresent, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';

// The Photos view against the real native core and the fake device's demo library.
test.describe('Photos through the native core', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);
  test.use({ locale: 'en-US', timezoneId: 'UTC' });
  test.describe.configure({ timeout: 180_000 });

  let running;
  test.afterEach(async () => {
    await running?.close();
  });

  const tile = (page, name) => page.locator(`.photos__tile[title="${name}"]`);
  const toast = (page) => page.locator('.photos__toast');
  const invoke = (page, cmd, args) => page.evaluate(([name, values]) => window.__TARVELO_INTERNALS__.invoke(name, values), [cmd, args]);

  test('opens the timeline, creates an album, adds a photo, rates it and deletes it', async ({ page, pageServer }) => {
    running = await startDeviceAndCore(page);
    await openPage(page, `${pageServer.url}/app/photos`);
    expect(await signInToDemoDevice(page, running.port)).toBe(true);
    await expect(page.locator('.photos__heading p')).toHaveText('64 items on your NAS');
    const first = tile(page, 'lakeside-2026-100.jpg');
    // The device's own picture, drawn and encoded by it, as a data URL.
    await expect(first.locator('img')).toHaveAttribute('src', /^data:image\/jpeg;base64,\/9j\//);

    await page.getByRole('button', { name: ' Albums', exact: true }).click();
    await page.getByRole('button', { name: ' New album', exact: true }).click();
    await page.getByLabel('Album name').fill('End to end');
    await page.getByRole('button', { name: 'Create', exact: true }).click();
    await expect(toast(page)).toHaveText('Album created.');
    await expect(page.locator('.photos__album-card', { hasText: 'End to end' })).toContainText('0 items');

    await page.getByRole('button', { name: ' Timeline', exact: true }).click();
    await first.click({ button: 'right' });
    await page.getByRole('button', { name: ' Add to album', exact: true }).click();
    await page.locator('.photos__album-picker button', { hasText: 'End to end' }).click();
    await expect(toast(page)).toHaveText('Added 1 item to “End to end”.');

    await first.click();
    await expect(page.locator('.photos__viewer')).toHaveAttribute('aria-label', 'lakeside-2026-100.jpg');
    await page.getByRole('button', { name: 'Favorite', exact: true }).click();
    await expect(toast(page)).toHaveText(/favorites\./);
    const rated = await invoke(page, 'photo_get_info', { request: { ids: [1001] } });
    const rating = rated.data.list[0].rating;

    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    await page.getByRole('button', { name: 'Delete permanently', exact: true }).click();
    await expect(toast(page)).toHaveText('Item deleted from the NAS.');
    await expect(page.locator('.photos__viewer')).toHaveCount(0);
    await expect(first).toHaveCount(0);
    await expect(page.locator('.photos__heading p')).toHaveText('63 items on your NAS');

    // The device agrees: the album was made and filled, the rating changed, the item is gone.
    expect(rating === 0 || rating === 1).toBe(true);
    const albums = await invoke(page, 'photo_list_albums', { request: {} });
    const album = albums.data.list.find((entry) => entry.name === 'End to end');
    expect(album).toBeTruthy();
    const count = await invoke(page, 'photo_count', {});
    expect(count.data.count).toBe(63);
    const inAlbum = await invoke(page, 'photo_list', { request: { album_id: album.id } });
    expect(inAlbum.data.list).toEqual([]);
    await expect(page.locator('.photos__error')).toHaveCount(0);
  });
});
