import { expect, test } from './lib/fixtures.mjs';

test.describe('start-up', () => {
  test('the page starts without a request off the machine and suppresses the context menu', async ({ page, app, blockedRequests }) => {
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await app.open('/');
    await page.waitForLoadState('networkidle');
    expect(blockedRequests).toEqual([]);
    // The fonts came from the page's own server.
    expect(requests.some((url) => url.endsWith('.woff2'))).toBe(true);

    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.querySelector('.app-layout__content').dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(prevented).toBe(true);
  });

  test('the shell moves no window on its own at start', async ({ page, app, bridge }) => {
    await app.open('/');
    await expect(page.locator('.empty-state')).toBeVisible();
    // Nothing else is called by the shell on its own at start.
    const calls = await bridge.calls();
    expect(calls.filter((call) => call.cmd.startsWith('plugin:'))).toEqual([]);
  });
});
