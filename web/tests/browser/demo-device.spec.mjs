import { expect, test } from './lib/fixtures.mjs';
import { expectView, VIEW_NAMES } from './lib/views.mjs';

// The shared demo device of the fake bridge: signed in through the Add Server
// dialog, it answers every view's reads, and a command nobody answered still
// fails.
test.describe('the demo device', () => {
  test('signed in through Add Server, every view opens on its reads with nothing left unanswered and no device-state notice', async ({ page, app, bridge }) => {
    await app.open('/app');
    await app.signIn();
    await expect(page.locator('.app-footer__connection')).toHaveText(/^Vault/);
    const navigation = page.getByRole('navigation', { name: 'Navigation' });
    for (const name of VIEW_NAMES.filter((view) => view !== 'NAS Account')) {
      await navigation.getByRole('button', { name, exact: true }).click();
      await expectView(page, name);
      await expect(page.locator('[data-device-state]:not([data-device-state="loading"])'), name).toHaveCount(0);
    }
    const login = await bridge.calls((cmd) => cmd === 'nas_login');
    expect(login.map((call) => [call.args.request.address, call.args.request.username])).toEqual([['127.0.0.1:5001', 'admin']]);
    expect(await bridge.unansweredCommands()).toEqual([]);
  });

  test('a write nobody answered is refused in the page and reported to the test', async ({ page, app, bridge }) => {
    await app.open('/app');
    const refused = await page.evaluate(() => window.__TARVELO_INTERNALS__.invoke('docker_start', { name: 'web' }).catch((error) => error));
    expect(refused).toBe('The fake bridge has no answer for docker_start');
    expect(await bridge.unansweredCommands()).toEqual(['docker_start']);
    // Reported as it should be; cleared so that this test itself passes.
    bridge.unanswered.length = 0;
  });
});
