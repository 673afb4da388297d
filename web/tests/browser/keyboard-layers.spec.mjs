// The photo viewer and the video player by keyboard: opened from a focused tile
// or card, they take focus, Tab stays inside them, Escape closes them and focus
// goes back to what opened them.
import { expect, nas, test } from './lib/fixtures.mjs';
import { expectTabStaysInside, focusInside } from './lib/focus.mjs';
import { installPhotoDevice, library, PIXEL } from './photos-device.mjs';

const NAS = nas();

const VIDEOS = [
  { id: 'a', path: '/video/Movies/Harbour Lights (2024).mp4', name: 'Harbour Lights (2024).mp4', cleanName: 'Harbour Lights', year: '2024', size: 1288490188, mtime: 100, folder: '/video/Movies', category: 'Movies' },
  { id: 'b', path: '/video/Movies/Quiet.mp4', name: 'Quiet.mp4', cleanName: 'Quiet', size: 1000, mtime: 50, folder: '/video/Movies', category: 'Movies' },
];

async function openPhotos({ page, app }) {
  await page.addInitScript(installPhotoDevice, { library: library(), hold: [], pixel: PIXEL, replies: {} });
  await app.open('/app/photos');
  await app.setStore({ activeNas: NAS });
  const tile = page.locator('.photos__tile[title="kayak.mp4"]');
  await expect(tile).toBeVisible();
  return tile;
}

async function openVideos({ page, app, bridge }) {
  bridge.answer('get_proxy_port', { ok: 43210 });
  await page.addInitScript(
    ([key, items]) => localStorage.setItem(key, JSON.stringify({ folders: ['/video'], items, lastScan: 1 })),
    [`tarvelos_media_library_${NAS.id}`, VIDEOS],
  );
  await app.open('/app/media');
  await app.setStore({ activeNas: NAS });
  const card = page.locator('[aria-label="Movies"] [data-testid="media-card"]').first();
  await expect(card).toBeVisible();
  // The port arrives after the first paint; play waits for nothing once it is known.
  await expect.poll(() => bridge.calls((cmd) => cmd === 'get_proxy_port')).toHaveLength(1);
  return card;
}

const layers = [
  ['the photo viewer', openPhotos, '.photos__viewer', 'Close'],
  ['the video player', openVideos, '[data-testid="media-player"]', 'Close player'],
];

for (const [name, open, layer, closeName] of layers) {
  test(`${name} takes focus from its opener, keeps Tab inside, closes on Escape and gives focus back`, async ({ page, app, bridge }) => {
    const opener = await open({ page, app, bridge });
    await opener.focus();
    await page.keyboard.press('Enter');
    await expect(page.locator(layer)).toBeVisible();
    await expect(page.locator(layer).getByRole('button', { name: closeName, exact: true }).first()).toBeFocused();
    await expectTabStaysInside(page, layer, 12);
    await page.keyboard.press('Escape');
    await expect(page.locator(layer)).toHaveCount(0);
    await expect(opener).toBeFocused();
    expect(await focusInside(page, layer)).toBe(false);
  });
}
