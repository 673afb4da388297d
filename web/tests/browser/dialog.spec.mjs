import { expect, test } from './lib/fixtures.mjs';

// The dialog is exercised through its hook on a small harness page, with a
// fake clock so that the 200 ms closing delay is measured, not waited for.
test.describe('confirmation dialog', () => {
  test.beforeEach(async ({ page, harnessServer }) => {
    await page.clock.install({ time: new Date('2026-01-01T00:00:00Z') });
    await page.goto(`${harnessServer.url}/`);
    await page.waitForFunction(() => window.__dialog !== undefined);
    // From here on the page's time moves only when a test moves it.
    await page.clock.pauseAt(new Date('2026-01-01T01:00:00Z'));
  });

  const show = (page, config) => page.evaluate((value) => window.__dialog.show(value), config);
  const results = (page) => page.evaluate(() => window.__dialog.results.slice());

  const closings = [
    ['Enter', true, (page) => page.keyboard.press('Enter')],
    ['Escape', false, (page) => page.keyboard.press('Escape')],
    // Enter presses the focused button: on Cancel it cancels.
    [
      'Enter on the focused cancel button',
      false,
      async (page) => {
        await page.keyboard.press('Shift+Tab');
        await expect(page.getByRole('button', { name: 'Keep' })).toBeFocused();
        await page.keyboard.press('Enter');
      },
    ],
    ['the confirm button', true, (page) => page.locator('.confirm-dialog__btn--warning').click()],
    ['the cancel button', false, (page) => page.getByRole('button', { name: 'Keep' }).click()],
    ['a click on the overlay', false, (page) => page.locator('.confirm-overlay').click({ position: { x: 5, y: 5 } })],
  ];

  for (const [how, expected, act] of closings) {
    test(`${how} resolves ${expected} after 200 ms`, async ({ page }) => {
      await show(page, { title: 'Stop container?', message: 'It will stop.', variant: 'warning', confirmText: 'Stop', cancelText: 'Keep' });
      await expect(page.locator('.confirm-dialog')).toBeVisible();
      await expect(page.locator('.confirm-dialog__btn--warning')).toBeFocused();

      await act(page);
      await expect(page.locator('.confirm-overlay')).toHaveClass(/confirm-overlay--closing/);
      await page.clock.runFor(199);
      expect(await results(page)).toEqual([]);
      await page.clock.runFor(1);
      await expect.poll(() => results(page)).toEqual([expected]);
      await expect(page.locator('.confirm-overlay')).toHaveCount(0);

      // Keys are heard only while the dialog is open.
      await page.keyboard.press('Enter');
      await page.clock.runFor(500);
      expect(await results(page)).toEqual([expected]);
    });
  }

  test('clicks inside the dialog do not cancel it, and a second key during closing is ignored', async ({ page }) => {
    await show(page, { title: 'Delete file?', message: 'Gone for good.', variant: 'danger' });
    await page.locator('.confirm-dialog__message').click();
    await page.clock.runFor(500);
    await expect(page.locator('.confirm-overlay')).not.toHaveClass(/closing/);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await page.clock.runFor(200);
    await expect.poll(() => results(page)).toEqual([true]);
  });

  const defaults = [
    [{ variant: 'danger' }, ['Cancel', 'Delete'], 'danger'],
    [{ variant: 'info' }, ['Cancel', 'OK'], 'info'],
    [{}, ['Cancel', 'OK'], 'info'],
    [{ variant: 'success', showCancel: false }, ['OK'], 'success'],
    [{ variant: 'danger', showCancel: false, confirmText: 'OK', title: 'Error' }, ['OK'], 'danger'],
  ];

  for (const [config, buttons, variant] of defaults) {
    test(`buttons for ${JSON.stringify(config)}`, async ({ page }) => {
      await show(page, { message: 'Body', ...config });
      await expect(page.locator('.confirm-dialog__actions button')).toHaveText(buttons);
      await expect(page.locator('.confirm-dialog__actions button').last()).toHaveClass(new RegExp(`confirm-dialog__btn--${variant}`));
    });
  }

  test('the dialog renders into the body over the page', async ({ page }) => {
    await show(page, { title: 'Notice', message: 'Saved.', variant: 'success', showCancel: false });
    expect(await page.evaluate(() => document.querySelector('.confirm-overlay').parentElement === document.body)).toBe(true);
  });

  test('a second question cancels the unanswered first one', async ({ page }) => {
    await show(page, { title: 'First' });
    await show(page, { title: 'Second' });
    await expect(page.locator('.confirm-dialog__title')).toHaveText('Second');
    await expect.poll(() => results(page)).toEqual([false]);
    await page.keyboard.press('Enter');
    await page.clock.runFor(200);
    await expect.poll(() => results(page)).toEqual([false, true]);
  });
});
