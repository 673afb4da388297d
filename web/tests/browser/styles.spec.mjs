import { expect, nas, test } from './lib/fixtures.mjs';

const animationOf = (page, selector, pseudo = null) =>
  page.evaluate(([target, element]) => getComputedStyle(document.querySelector(target), element).animationName, [selector, pseudo]);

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

  test('reduced motion switches the ambient animations off', async ({ page, app }) => {
    await app.open('/app');
    expect(await animationOf(page, '.app-layout', '::before')).not.toBe('none');
    expect(await animationOf(page, '.titlebar', '::after')).not.toBe('none');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await expect.poll(() => animationOf(page, '.app-layout', '::before')).toBe('none');
    expect(await animationOf(page, '.app-layout', '::after')).toBe('none');
    expect(await animationOf(page, '.titlebar', '::after')).toBe('none');
    expect(await animationOf(page, '.empty-state__ring')).toBe('none');
  });

  test('at 1120 px or less the footer drops its session note', async ({ page, app }) => {
    await app.open('/app');
    await app.setStore({ activeNas: nas() });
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
