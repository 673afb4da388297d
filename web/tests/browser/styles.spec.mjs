import { expect, nas, NOT_SIGNED_IN, test } from './lib/fixtures.mjs';

test.describe('base styles', () => {
  // These tests check the motion itself, which the suite otherwise turns off.
  test.use({ reducedMotion: 'no-preference' });

  test('theme variables switch with the theme attribute', async ({ page, app }) => {
    await app.open('/app');
    const variable = (name) => page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
    expect(await variable('--color-bg')).toBe('#040713');
    expect(await variable('--titlebar-height')).toBe('40px');
    await page.keyboard.press('Control+Shift+KeyL');
    await expect.poll(() => variable('--color-bg')).toBe('#eef4fc');
    expect(await variable('--color-accent')).toBe('#006ee6');
  });

  test("the background's glow comes in the layout's first frame; before the script the page is its plain colour", async ({ page, app }) => {
    // The first frame after the layout is in the document, as in bench/page_bundle.mjs.
    await page.addInitScript(() => {
      const observer = new MutationObserver(() => {
        if (!document.querySelector('.app-layout')) return;
        observer.disconnect();
        requestAnimationFrame(() => (window.__firstFrameBackground = getComputedStyle(document.body).backgroundImage));
      });
      observer.observe(document, { childList: true, subtree: true });
    });
    const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundImage);
    await page.route('**/assets/index-*.js', (route) => route.abort());
    await page.goto(app.url('/'));
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(4, 7, 19)');
    expect(await background()).toBe('none');
    await page.unroute('**/assets/index-*.js');
    await app.open('/app');
    await page.waitForFunction(() => window.__firstFrameBackground !== undefined);
    expect(await page.evaluate(() => window.__firstFrameBackground)).toMatch(/^radial-gradient\(.*radial-gradient\(/);
  });

  test('no endless animation runs at rest; the ambient clock steps the layers, stops when it may not and rests when nobody uses the window', async ({
    page,
    app,
  }) => {
    test.setTimeout(90_000);
    await app.open('/app');
    await expect(page.locator('.empty-state')).toBeVisible();
    const endless = () => page.evaluate(() => document.getAnimations().filter((a) => a.effect?.getTiming().iterations === Infinity).length);
    expect(await endless()).toBe(0);
    const motion = () => page.evaluate(() => document.documentElement.dataset.motion);
    const line = () => page.evaluate(() => document.querySelector('.titlebar__line').style.transform);
    const hand = async () => {
      await page.mouse.move(300, 300);
      await page.mouse.move(301, 300);
    };
    // The moving parts are layers of their own only while they move; at rest they are
    // painted with the page, and no transform is 3D (which would keep them layers).
    const layers = () =>
      page.evaluate(() =>
        ['.app-layout__backdrop', '.app-layout__light', '.app-layout__sweep', '.titlebar__line'].map((selector) => {
          const style = getComputedStyle(document.querySelector(selector));
          return `${style.willChange} ${style.transform.startsWith('matrix3d') ? '3d' : '2d'}`;
        }),
      );
    await hand();
    expect(await motion()).toBe('running');
    const first = await line();
    await expect.poll(line).not.toBe(first);
    expect(await layers()).toEqual(['transform 2d', 'transform 2d', 'transform 2d', 'transform, opacity 2d']);

    const windowState = (active) =>
      page.evaluate((value) => window.dispatchEvent(new CustomEvent('tarvelo-window-state', { detail: { active: value } })), active);
    await windowState(false);
    expect(await motion()).toBe('still');
    expect(await layers()).toEqual(['auto 2d', 'auto 2d', 'auto 2d', 'auto 2d']);
    // While still, transitions are off too, so that new figures arrive in one frame.
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('.titlebar__light')).transitionDuration)).toBe('0s');
    await windowState(true);
    expect(await motion()).toBe('running');

    await page.emulateMedia({ reducedMotion: 'reduce' });
    await expect.poll(motion).toBe('still');
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    await hand();
    await expect.poll(motion).toBe('running');

    // Untouched, the motion rests where it is; the next input moves it on.
    await expect.poll(motion, { timeout: 30_000 }).toBe('still');
    const resting = await line();
    await hand();
    expect(await motion()).toBe('running');
    await expect.poll(line).not.toBe(resting);
  });

  test('at 1120 px or less the footer drops its session note', async ({ page, app, bridge }) => {
    bridge.answer('nas_get_system_info', NOT_SIGNED_IN);
    await app.open('/app');
    await app.signIn();
    const note = page.locator('.app-footer__session');
    await expect(note).toBeVisible();
    await page.setViewportSize({ width: 1120, height: 800 });
    await expect(note).toBeHidden();
    await page.setViewportSize({ width: 1121, height: 800 });
    await expect(note).toBeVisible();
  });

  test('the page-wide spin classes turn once a second', async ({ page, app }) => {
    await app.open('/app');
    const spin = await page.evaluate(() =>
      ['spin', 'animate-spin'].map((name) => {
        const element = document.createElement('span');
        element.className = name;
        document.body.append(element);
        const style = getComputedStyle(element);
        const result = [style.animationName, style.animationDuration, style.animationTimingFunction, style.animationIterationCount];
        element.remove();
        return result;
      }),
    );
    expect(spin).toEqual([
      ['spin', '1s', 'linear', 'infinite'],
      ['spin', '1s', 'linear', 'infinite'],
    ]);
  });
});
