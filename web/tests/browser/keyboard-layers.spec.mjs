// The photo viewer and the video player by keyboard: opened from a focused tile
// or card, they take focus, Tab stays inside them, Escape closes them and focus
// goes back to what opened them. A focused video card shows a clear ring (the
// grid's own keys: keyboard-photos.spec.mjs).
import { expect, nas, test } from './lib/fixtures.mjs';
import { expectTabStaysInside, focusInside } from './lib/focus.mjs';
import { installPhotoDevice, library, PIXEL } from './photos-device.mjs';

const NAS = nas();

const VIDEOS = [
  {
    id: 'a',
    path: '/video/Movies/Harbour Lights (2024).mp4',
    name: 'Harbour Lights (2024).mp4',
    cleanName: 'Harbour Lights',
    year: '2024',
    size: 1288490188,
    mtime: 100,
    folder: '/video/Movies',
    category: 'Movies',
  },
  { id: 'b', path: '/video/Movies/Quiet.mp4', name: 'Quiet.mp4', cleanName: 'Quiet', size: 1000, mtime: 50, folder: '/video/Movies', category: 'Movies' },
];

async function openPhotos({ page, app }) {
  await page.addInitScript(installPhotoDevice, { library: library(), hold: [], pixel: PIXEL, replies: {} });
  await app.open('/app/photos');
  await app.signIn();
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

// What takes focus as each opens: the viewer's close button, the player's picture
// (whose keys then work at once).
const layers = [
  ['the photo viewer', openPhotos, '.photos__viewer', (page) => page.locator('.photos__viewer').getByRole('button', { name: 'Close', exact: true }).first()],
  ['the video player', openVideos, '[data-testid="media-player"]', (page) => page.locator('[data-testid="media-player"] video')],
];

for (const [name, open, layer, firstFocus] of layers) {
  test(`${name} takes focus from its opener, keeps Tab inside, closes on Escape and gives focus back`, async ({ page, app, bridge }) => {
    const opener = await open({ page, app, bridge });
    await opener.focus();
    await page.keyboard.press('Enter');
    await expect(page.locator(layer)).toBeVisible();
    await expect(firstFocus(page)).toBeFocused();
    await expectTabStaysInside(page, layer, 12);
    await page.keyboard.press('Escape');
    await expect(page.locator(layer)).toHaveCount(0);
    await expect(opener).toBeFocused();
    expect(await focusInside(page, layer)).toBe(false);
  });
}

// The contrast of two CSS colours (rgb or rgba, drawn opaque), as WCAG defines it.
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, b] = colour
      .match(/[\d.]+/g)
      .slice(0, 3)
      .map((value) => {
        const c = Number(value) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

for (const theme of ['dark', 'light']) {
  test(`a video card focused by keyboard draws a clear ring that its row does not cut (${theme} theme)`, async ({ page, app, bridge }) => {
    await page.addInitScript((value) => localStorage.setItem('tarvelo-pro-theme', value), theme);
    const card = await openVideos({ page, app, bridge });
    await card.focus();
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    await expect(card).toBeFocused();
    const ring = await card.evaluate((element) => {
      const style = getComputedStyle(element);
      const width = parseFloat(style.outlineWidth);
      const reach = width + parseFloat(style.outlineOffset);
      const box = element.getBoundingClientRect();
      const clip = element.closest('.media-row__scroll').getBoundingClientRect();
      const background =
        getComputedStyle(document.querySelector('.media')).getPropertyValue('--color-bg') ||
        getComputedStyle(document.documentElement).getPropertyValue('--color-bg');
      const probe = document.createElement('div');
      probe.style.color = background;
      document.body.append(probe);
      const base = getComputedStyle(probe).color;
      probe.remove();
      return {
        style: style.outlineStyle,
        width,
        colour: style.outlineColor,
        base,
        inside: box.top - reach >= clip.top && box.left - reach >= clip.left && box.bottom + reach <= clip.bottom,
      };
    });
    expect(ring.style).toBe('solid');
    expect(ring.width).toBeGreaterThanOrEqual(2);
    expect(ring.inside).toBe(true);
    expect(contrast(ring.colour, ring.base)).toBeGreaterThanOrEqual(3);
  });
}
