// The parts of the shell that the first screen never shows (the Add Server dialog,
// the confirmation dialog, the music player) are scripts of their own: the first
// screen draws without them, the page asks for them once it is drawn, and a part
// wanted before its script has come shows as soon as it comes, in the state the
// user asked for.
import { expect, nas, test } from './lib/fixtures.mjs';
import { servesMedia, silentWav, storeLibraries, TRACK } from './lib/player.mjs';

const PARTS = ['AddServerModal', 'ConfirmDialog', 'MiniPlayer'];
const SAVED = nas({ id: 'nas-saved', name: 'Vault', password: '' });

/** Holds back each asked-for script of `names` until `release()`; `asked` lists them in order. */
async function holdScripts(page, names) {
  const asked = [];
  let release;
  const released = new Promise((resolve) => (release = resolve));
  await page.route(/\/assets\/[A-Za-z]+-[\w-]+\.js$/, async (route) => {
    const name = new URL(route.request().url()).pathname.match(/^\/assets\/([A-Za-z]+)-/)[1];
    if (!names.includes(name)) return route.continue();
    asked.push(name);
    await released;
    return route.continue();
  });
  return { asked, release };
}

test.describe('deferred parts of the shell', () => {
  test('the first screen draws without them, and the page then asks for each once by itself', async ({ page, app }) => {
    const held = await holdScripts(page, PARTS);
    await app.open('/app');
    await expect(page.locator('.empty-state')).toBeVisible();
    await expect(page.locator('.titlebar')).toBeVisible();
    await expect.poll(() => [...held.asked].sort()).toEqual(PARTS);
    held.release();
    // Loaded once, the parts open without asking again.
    await page.getByRole('button', { name: 'Add Server', exact: true }).click();
    await expect(page.getByRole('dialog', { name: 'Discover Synology Servers' })).toBeVisible();
    expect([...held.asked].sort()).toEqual(PARTS);
  });

  // What brings each part up, and what it shows once its script has come.
  const cases = [
    {
      part: 'AddServerModal',
      open: (page) => page.getByRole('button', { name: 'Add Server', exact: true }).click(),
      shown: (page) => page.getByRole('dialog', { name: 'Discover Synology Servers' }),
    },
    {
      part: 'ConfirmDialog',
      saved: [SAVED],
      open: async (page) => {
        await page.locator('.nas-sidebar__card', { hasText: 'Vault' }).hover();
        await page.getByRole('button', { name: 'Remove', exact: true }).click();
      },
      shown: (page) => page.getByRole('alertdialog', { name: 'Remove Vault?' }),
    },
    {
      part: 'MiniPlayer',
      device: SAVED,
      open: async (page) => {
        await page.getByRole('tab', { name: 'Music' }).click();
        await page.locator('[data-testid="music-song"]').click();
      },
      shown: (page) => page.locator('[data-testid="mini-player"]', { hasText: TRACK.title }),
    },
  ];

  for (const { part, saved, device, open, shown } of cases) {
    test(`${part}: wanted before its script has come, it shows once the script comes`, async ({ page, app, bridge }) => {
      if (saved) bridge.answer('secure_load', { ok: JSON.stringify(saved) });
      if (device) {
        bridge.answer('get_proxy_port', { ok: 43210 });
        bridge.answer('file_list_shares', { ok: { success: true, data: { shares: [], total: 0 } } });
        await page.route('http://127.0.0.1:43210/**', servesMedia(silentWav(5)));
        await page.addInitScript(storeLibraries, { nasId: device.id, track: TRACK });
      }
      const held = await holdScripts(page, [part]);
      await app.open(device ? '/app/media' : '/app');
      if (device) await app.setStore({ activeNas: device });
      await open(page);
      await expect.poll(() => held.asked).toEqual([part]);
      await expect(shown(page)).toHaveCount(0);
      // The rest of the shell goes on answering meanwhile.
      await page.getByRole('button', { name: 'App Preferences' }).click();
      await expect(page.locator('.nas-account-popover')).toBeVisible();
      await page.getByRole('button', { name: 'App Preferences' }).click();
      held.release();
      await expect(shown(page)).toBeVisible();
    });
  }
});
