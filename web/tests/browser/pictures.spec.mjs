import { systemInfo } from './dashboard-fixtures.mjs';
import { expect, test } from './lib/fixtures.mjs';

// The web view keeps a picture decoded at its own size, four bytes a pixel, for as
// long as it shows, so a picture stored larger than the window draws it costs memory
// and nothing else: the logo may have twice its largest place (for screens of two
// device pixels to the pixel), and the background about what a maximised full-HD
// window draws (never enlarged there, nor stored more than 5 % larger: the ambient
// clock's scale, at most 1.05 at the smallest window).
const FULL_HD = { width: 1920, height: 1080 };

async function naturalSize(page, url) {
  return page.evaluate(
    (source) =>
      new Promise((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
        image.onerror = () => reject(new Error(`cannot load ${source}`));
        image.src = source;
      }),
    url,
  );
}

test.describe('pictures at the size they are drawn', () => {
  for (const theme of ['dark', 'light']) {
    test(`the start screen's logo and the ${theme} background`, async ({ page, app }) => {
      await page.setViewportSize(FULL_HD);
      await page.addInitScript((stored) => localStorage.setItem('tarvelo-pro-theme', stored), theme);
      await app.open('/app');
      await expect(page.locator('.empty-state .tarvelo-pro-logo')).toBeVisible();

      const logos = await page.evaluate(() =>
        [...document.querySelectorAll('img.tarvelo-pro-logo')].map((image) => ({
          source: image.currentSrc,
          width: image.naturalWidth,
          drawn: image.getBoundingClientRect().width,
        })),
      );
      expect(logos.length).toBeGreaterThanOrEqual(3);
      const largestPlace = Math.max(...logos.map((logo) => logo.drawn));
      for (const logo of logos) expect(logo.width, logo.source).toBeLessThanOrEqual(2 * largestPlace);

      const backdrop = await page.evaluate(() => {
        const element = document.querySelector('.app-layout__backdrop');
        const urls = [...getComputedStyle(element).backgroundImage.matchAll(/url\("?([^")]+)"?\)/g)].map((found) => found[1]);
        return { urls, scale: new DOMMatrix(getComputedStyle(element).transform).a };
      });
      expect(backdrop.urls).toHaveLength(1);
      expect(backdrop.urls[0]).toContain(theme === 'dark' ? 'neon-network-bg-' : 'neon-network-bg-light-');
      const picture = await naturalSize(page, backdrop.urls[0]);
      // `cover` over the window, then the ambient clock's scale.
      const drawn = Math.max(FULL_HD.width / picture.width, FULL_HD.height / picture.height) * backdrop.scale;
      const seen = `${picture.width} x ${picture.height} drawn ${drawn.toFixed(3)} times`;
      expect(drawn, seen).toBeLessThanOrEqual(1);
      expect(drawn, seen).toBeGreaterThanOrEqual(1 / 1.05);
    });
  }

  test("the Dashboard's model picture, its largest place", async ({ page, app, bridge }) => {
    bridge.answer('nas_get_system_info', { ok: systemInfo() });
    await app.open('/app');
    await app.signIn();
    const picture = page.locator('.hero-card__nas-image');
    await expect(picture).toHaveAttribute('src', /DS1522plus/);
    await expect.poll(() => picture.evaluate((image) => image.complete && image.naturalWidth > 0)).toBe(true);
    const sizes = await picture.evaluate((image) => {
      const drawn = image.getBoundingClientRect();
      return { width: image.naturalWidth, height: image.naturalHeight, drawnWidth: drawn.width, drawnHeight: drawn.height };
    });
    expect(sizes.width, JSON.stringify(sizes)).toBeLessThanOrEqual(Math.ceil(2 * sizes.drawnWidth) + 1);
    expect(sizes.height, JSON.stringify(sizes)).toBeLessThanOrEqual(Math.ceil(2 * sizes.drawnHeight) + 1);
  });
});
