import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { attachHostBridge, HostProcess } from './lib/hostBridge.mjs';
import { expect, test } from './lib/fixtures.mjs';
import { hostBinary } from './lib/nativeCore.mjs';

// The page against the real native core, through a tarvelo-host child.
test.describe('real core bridge', () => {
  test.skip(!existsSync(hostBinary), `no tarvelo-host at ${hostBinary}`);

  let configHome;
  let host;

  test.beforeEach(() => {
    configHome = mkdtempSync(path.join(tmpdir(), 'tarvelo-page-host-'));
    host = new HostProcess(hostBinary, { ...process.env, XDG_CONFIG_HOME: configHome, HOME: configHome });
  });

  test.afterEach(async () => {
    await host?.close();
    rmSync(configHome, { recursive: true, force: true });
  });

  test('secure_save then secure_load round-trips through the page, and errors arrive as plain text', async ({ page, pageServer }) => {
    await attachHostBridge(page, host);
    await page.goto(`${pageServer.url}/`);
    await page.locator('.app-layout').waitFor();

    const stored = JSON.stringify([{ id: 'nas-1', name: 'Vault', password: 'pässword "quoted"' }]);
    const loaded = await page.evaluate(async (data) => {
      const bridge = window.__TARVELO_INTERNALS__;
      const where = { userUid: 'local-desktop', key: 'nas_connections' };
      const before = await bridge.invoke('secure_load', where);
      await bridge.invoke('secure_save', { ...where, data });
      const after = await bridge.invoke('secure_load', where);
      return { before, after };
    }, stored);
    expect(loaded).toEqual({ before: null, after: stored });

    // The store wrote its files under the temporary config folder, never in clear.
    const written = readdirSync(configHome, { recursive: true }).map(String);
    expect(written.some((name) => name.endsWith('.enc'))).toBe(true);

    const failure = await page.evaluate(() =>
      window.__TARVELO_INTERNALS__.invoke('secure_load', { key: 'nas_connections' }).then(
        () => 'resolved',
        (reason) => ({ type: typeof reason, text: reason }),
      ),
    );
    expect(failure).toEqual({
      type: 'string',
      text: 'invalid args `userUid` for command `secure_load`: command secure_load missing required key userUid',
    });
  });
});
