// Reads the QR code an element shows, as a scanner would: from its pixels.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const JSQR_SOURCE = require.resolve('jsqr/dist/jsQR.js');

/** The text of the QR code that `locator` shows, or null when none is found. */
export async function readQrCode(page, locator) {
  await page.addScriptTag({ path: JSQR_SOURCE });
  const shot = await locator.screenshot();
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height);
    return window.jsQR(pixels.data, pixels.width, pixels.height, { inversionAttempts: 'attemptBoth' })?.data ?? null;
  }, shot.toString('base64'));
}
