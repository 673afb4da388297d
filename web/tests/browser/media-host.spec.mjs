import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test } from './lib/fixtures.mjs';
import { HostProcess } from './lib/hostBridge.mjs';
import { binariesPresent, FakeNasProcess, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';
import { openPage, signInToDemoDevice } from './log-center-device.mjs';

// The Media view against the real core: the scans run through tarvelo-host on the
// demo device, and the track plays from the core's loopback media proxy.
test.describe('Media through the native core and its proxy', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);
  test.describe.configure({ timeout: 240_000 });

  let cleanup = [];
  test.afterEach(async () => {
    for (const step of cleanup.reverse()) await step();
    cleanup = [];
  });

  test('scans the demo folders and plays a track through the proxy', async ({ page, pageServer }) => {
    const configHome = mkdtempSync(path.join(tmpdir(), 'tarvelo-media-'));
    const device = new FakeNasProcess();
    const environment = { ...process.env, XDG_CONFIG_HOME: configHome, HOME: configHome };
    delete environment.TARVELO_TMDB_API_KEY; // no movie service here: the library stays undecorated
    const tokenFile = path.join(configHome, 'proxy-token');
    const host = new HostProcess(hostBinary, environment, ['--proxy-token-file', tokenFile]);
    cleanup.push(
      async () => rmSync(configHome, { recursive: true, force: true }),
      () => device.close(),
      () => host.close(),
    );
    await expect.poll(() => /Media proxy started on http:\/\/localhost:\d+/.test(host.stderr)).toBe(true);
    // The host writes the token file before it starts the proxy.
    const token = readFileSync(tokenFile, 'utf8').trim();
    expect(token).toMatch(/^[0-9a-f]{32}$/);

    await page.exposeFunction('__tarveloHostInvoke', (cmd, args) => host.call(cmd, args));
    await page.addInitScript((proxyToken) => {
      window.__TARVELO_EXPOSE_STORES__ = true;
      window.__TARVELO_INTERNALS__ = {
        mediaProxyToken: proxyToken,
        async invoke(cmd, args) {
          const reply = await window.__tarveloHostInvoke(cmd, args ?? {});
          if ('error' in reply) throw reply.error;
          return reply.ok;
        },
      };
    }, token);
    await openPage(page, `${pageServer.url}/app/media`);
    expect(await signInToDemoDevice(page, Number(new URL(await device.address).port))).toBe(true);

    await page.getByRole('button', { name: 'Select video' }).click();
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    await expect(page.locator('[aria-label="Movies"] .media-card__name')).toHaveText(['Harbour Lights', 'Paper Kites', 'The Quiet Orbit'], { timeout: 60_000 });

    await page.getByRole('tab', { name: 'Music' }).click();
    await page.getByRole('button', { name: 'Select music' }).click();
    await page.getByRole('button', { name: 'Start Scanning' }).click();
    const songs = page.locator('[data-testid="music-song"]');
    await expect(songs).toHaveCount(4, { timeout: 60_000 });
    await songs.filter({ hasText: 'Platform Nine' }).click();
    const audio = page.locator('[data-testid="mini-player"] audio');
    await expect(audio).toHaveAttribute('src', new RegExp(`^http://127\\.0\\.0\\.1:\\d+/stream\\?path=.*Platform%20Nine\\.mp3&token=${token}$`));
    // Time advances: the proxy relays the device's bytes and the element plays them.
    await expect.poll(() => audio.evaluate((element) => element.currentTime), { timeout: 30_000 }).toBeGreaterThan(0.5);
    await expect(page.locator('[data-testid="mini-player-position"]')).not.toHaveText('0:00', { timeout: 30_000 });
  });
});
