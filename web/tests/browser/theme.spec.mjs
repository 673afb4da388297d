import { expect, test } from './lib/fixtures.mjs';

const KEY = 'tarvelo-pro-theme';

async function expectTheme(page, theme) {
  const other = theme === 'dark' ? 'light' : 'dark';
  await expect(page.locator('html')).toHaveAttribute('data-theme', theme);
  expect(await page.evaluate(() => document.documentElement.style.colorScheme)).toBe(theme);
  const themeSwitch = page.locator('.theme-switch');
  await expect(themeSwitch).toHaveClass(new RegExp(`theme-switch--${theme}`));
  await expect(themeSwitch).toHaveText(theme === 'dark' ? 'Dark' : 'Light');
  await expect(themeSwitch).toHaveAttribute('aria-label', `Switch to ${other} theme`);
  await expect(themeSwitch).toHaveAttribute('title', `Switch to ${other} server console (Ctrl+Shift+L)`);
  await expect(page.locator('.app-footer__theme')).toHaveText(theme === 'dark' ? 'Dark console' : 'Light console');
  expect(await page.evaluate((key) => localStorage.getItem(key), KEY)).toBe(theme);
}

test.describe('theme', () => {
  for (const [stored, expected] of [
    [null, 'dark'],
    ['light', 'light'],
    ['dark', 'dark'],
    ['Light', 'dark'],
    ['solarized', 'dark'],
  ]) {
    test(`stored ${JSON.stringify(stored)} starts ${expected} and is stored back`, async ({ page, app }) => {
      if (stored !== null) {
        await page.addInitScript(([key, value]) => localStorage.setItem(key, value), [KEY, stored]);
      }
      await app.open('/app');
      await expectTheme(page, expected);
    });
  }

  test('Ctrl+Shift+L and Meta+Shift+L toggle the theme, which survives a reload', async ({ page, app }) => {
    await app.open('/app');
    await expectTheme(page, 'dark');
    await page.keyboard.press('Control+Shift+KeyL');
    await expectTheme(page, 'light');
    await page.keyboard.press('Meta+Shift+KeyL');
    await expectTheme(page, 'dark');
    await page.keyboard.press('Control+Shift+KeyL');
    await page.reload();
    await page.locator('.app-layout').waitFor();
    await expectTheme(page, 'light');
  });

  test('L without both modifiers, or with Alt, leaves the theme alone', async ({ page, app }) => {
    await app.open('/app');
    for (const keys of ['Control+KeyL', 'Shift+KeyL', 'KeyL', 'Control+Alt+Shift+KeyL']) {
      await page.keyboard.press(keys);
    }
    await expectTheme(page, 'dark');
  });

  test('the shortcut default action is prevented and the switch button toggles too', async ({ page, app }) => {
    await app.open('/app');
    const prevented = await page.evaluate(() => {
      const event = new KeyboardEvent('keydown', { code: 'KeyL', key: 'L', ctrlKey: true, shiftKey: true, cancelable: true, bubbles: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(prevented).toBe(true);
    await expectTheme(page, 'light');
    await page.locator('.theme-switch').click();
    await expectTheme(page, 'dark');
  });
});
