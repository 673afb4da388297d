import { expect, test } from './lib/fixtures.mjs';

const MAIN = { label: 'main' };

test.describe('window buttons', () => {
  test('close and minimise call their window commands on the main window', async ({ page, app, bridge }) => {
    await app.open('/app');
    await page.getByRole('button', { name: 'Minimize' }).click();
    await page.getByRole('button', { name: 'Close' }).click();
    await expect
      .poll(() => bridge.windowCalls())
      .toEqual([
        { cmd: 'plugin:window|minimize', args: MAIN },
        { cmd: 'plugin:window|close', args: MAIN },
      ]);
  });

  test('maximise asks the window first and follows its answer', async ({ page, app, bridge }) => {
    // Not maximised, then maximised some other way (double click on the drag
    // region) while the button still believes it is not.
    bridge.answer('plugin:window|is_maximized', [{ ok: false }, { ok: true }, { ok: true }]);
    await app.open('/app');
    const maximize = page.locator('.titlebar__light--maximize');
    await expect(maximize).toHaveAttribute('title', 'Maximize');

    await maximize.click();
    await expect(maximize).toHaveAttribute('title', 'Restore');
    await expect
      .poll(() => bridge.windowCalls())
      .toEqual([
        { cmd: 'plugin:window|is_maximized', args: MAIN },
        { cmd: 'plugin:window|maximize', args: MAIN },
      ]);

    await maximize.click();
    await expect(maximize).toHaveAttribute('title', 'Maximize');
    await maximize.click();
    await expect
      .poll(async () => (await bridge.windowCalls()).map((call) => call.cmd))
      .toEqual([
        'plugin:window|is_maximized',
        'plugin:window|maximize',
        'plugin:window|is_maximized',
        'plugin:window|unmaximize',
        'plugin:window|is_maximized',
        'plugin:window|unmaximize',
      ]);
    await expect(maximize).toHaveAttribute('title', 'Maximize');
  });

  test('a failed state query changes nothing', async ({ page, app, bridge }) => {
    bridge.answer('plugin:window|is_maximized', { error: 'Command plugin:window|is_maximized not allowed by ACL' });
    await app.open('/app');
    const maximize = page.locator('.titlebar__light--maximize');
    await maximize.click();
    await expect.poll(async () => (await bridge.windowCalls()).map((call) => call.cmd)).toEqual(['plugin:window|is_maximized']);
    await expect(maximize).toHaveAttribute('title', 'Maximize');
  });

  test('the bar and the brand carry the drag region, their buttons do not', async ({ page, app }) => {
    await app.open('/app');
    await expect(page.locator('.titlebar')).toHaveAttribute('data-tarvelo-drag-region', '');
    await expect(page.locator('.titlebar__brand')).toHaveAttribute('data-tarvelo-drag-region', '');
    await expect(page.locator('.titlebar button[data-tarvelo-drag-region]')).toHaveCount(0);
  });
});

test.describe('App Preferences popover', () => {
  test('opens with its rows, stays open for clicks inside, closes on an outside press and on its close button', async ({ page, app }) => {
    await app.open('/app');
    const button = page.getByRole('button', { name: 'App Preferences' });
    const popover = page.locator('.nas-account-popover');
    await expect(popover).toHaveCount(0);

    await button.click();
    await expect(popover).toBeVisible();
    await expect(button).toHaveClass(/active/);
    await expect(popover.locator('.nas-account-popover__row')).toHaveText([
      /Version\s*v2\.1\.0/,
      /Mode\s*Local desktop/,
      /Platform\s*Desktop/,
      /Theme\s*Dark server/,
    ]);

    await popover.locator('.nas-account-popover__rows').click();
    await expect(popover).toBeVisible();

    await page.locator('.app-layout__content').click();
    await expect(popover).toHaveCount(0);
    await expect(button).not.toHaveClass(/active/);

    await button.click();
    await expect(popover).toBeVisible();
    await button.click();
    await expect(popover).toHaveCount(0);

    await button.click();
    await page.getByRole('button', { name: 'Close preferences' }).click();
    await expect(popover).toHaveCount(0);
  });

  test('the theme row follows the theme', async ({ page, app }) => {
    await app.open('/app');
    await page.getByRole('button', { name: 'App Preferences' }).click();
    await page.keyboard.press('Control+Shift+KeyL');
    await expect(page.locator('.nas-account-popover')).toContainText('Light server');
  });

  test('links go through the opener, and open a new page only when it fails', async ({ page, app, bridge }) => {
    bridge.answer('plugin:opener|open_url', [{ ok: null }, { error: 'Not allowed to open url' }]);
    await app.open('/app');
    await page.evaluate(() => {
      window.__opened = [];
      window.open = (...args) => {
        window.__opened.push(args.slice(0, 2));
        return null;
      };
    });
    await page.getByRole('button', { name: 'App Preferences' }).click();
    const links = page.locator('.nas-account-popover__link');
    await expect(links).toHaveCount(2);

    await links.nth(0).click();
    await expect.poll(() => bridge.calls((cmd) => cmd === 'plugin:opener|open_url')).toHaveLength(1);
    const [first] = await bridge.calls((cmd) => cmd === 'plugin:opener|open_url');
    expect(first.args.url).toMatch(/^https:\/\//);
    expect(await page.evaluate(() => window.__opened)).toEqual([]);

    await links.nth(1).click();
    await expect.poll(() => page.evaluate(() => window.__opened.length)).toBe(1);
    const calls = await bridge.calls((cmd) => cmd === 'plugin:opener|open_url');
    expect(await page.evaluate(() => window.__opened)).toEqual([[calls[1].args.url, '_blank']]);
    expect(calls[1].args.url).not.toBe(first.args.url);
  });
});
