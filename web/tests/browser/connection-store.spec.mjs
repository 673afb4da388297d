import { ConnectionGate, collectConsole, loginOk, loginRefused, storeState } from './lib/connectionGate.mjs';
import { systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

// The connection store through the page: the fake bridge answers the native
// commands, the fake clock holds the start-up check until the test moves time.
const START = new Date('2026-03-01T10:00:00Z');
const WHERE = { userUid: 'local-desktop', key: 'nas_connections' };
const LEGACY_KEY = 'tarvelos_nas_local-desktop';

const stored = (list) => ({ ok: JSON.stringify(list) });
const names = (page) => page.locator('.nas-sidebar__card-name');
/** Remove asks first; the question's own button removes (its answer comes 200 ms after the press). */
async function confirmRemove(page) {
  await page.locator('.confirm-dialog').getByRole('button', { name: 'Remove' }).click();
  await page.clock.runFor(200);
}
const card = (page, name) => page.locator('.nas-sidebar__card', { hasText: name });
const commands = async (bridge, ...wanted) => await bridge.calls((cmd) => wanted.includes(cmd));
const savedLists = async (bridge) => (await commands(bridge, 'secure_save')).map((call) => JSON.parse(call.args.data));

test.beforeEach(async ({ page, bridge }) => {
  // A signed-in device's Dashboard asks for its figures.
  bridge.answer('nas_get_system_info', { ok: systemInfo() });
  // Installed a little earlier, so that pausing never lies in the past.
  await page.clock.install({ time: new Date(START.getTime() - 60_000) });
  await page.clock.pauseAt(START);
});

test.describe('loading the saved devices', () => {
  test('nothing stored: an empty rail, then a check of no device after 500 ms', async ({ page, app, bridge }) => {
    const lines = collectConsole(page);
    await app.open('/app');
    await page.clock.runFor(499);
    expect(lines.filter((line) => line.text.includes('Auto-check'))).toEqual([]);
    await page.clock.runFor(1);
    await expect
      .poll(() => lines.map((line) => line.text))
      .toEqual(expect.arrayContaining(['[Tarvelo Pro] Auto-checking 0 NAS connection(s)...', '[Tarvelo Pro] Auto-check complete.']));
    await expect(page.locator('.nas-sidebar__card')).toHaveCount(0);
    expect(await commands(bridge, 'secure_load')).toEqual([{ cmd: 'secure_load', args: { ...WHERE, withKeyPlace: true } }]);
    expect(await commands(bridge, 'secure_save', 'nas_login')).toEqual([]);
  });

  test('the check signs in to each device in turn, marks what it finds, and logs no secret', async ({ page, app, bridge }) => {
    const lines = collectConsole(page);
    bridge.answer(
      'secure_load',
      stored([
        { ...nas({ id: 'nas-1', name: 'Vault', status: 'online', device_id: 'TOKEN-1' }), sid: 'OLD-SID' },
        nas({ id: 'nas-2', name: 'Attic', password: '' }),
        nas({ id: 'nas-3', name: 'Office', host: '127.0.0.3', port: 5000, protocol: 'http', password: 'office-pw' }),
        nas({ id: 'nas-4', name: 'Cellar', password: 'cellar-pw' }),
      ]),
    );
    bridge.answer('nas_login', [
      loginOk({ model: 'DS1522+', dsm_version: '', did: 'TOKEN-NEW', is_admin: false }),
      loginRefused('No such account or incorrect password', 400),
      { error: 'Network error: connection refused' },
    ]);
    bridge.answer('nas_logout', { error: 'ignored' });
    await app.open('/app');

    // Loaded: every entry offline, none signed in yet.
    await expect(names(page)).toHaveText(['Vault', 'Attic', 'Office', 'Cellar']);
    await expect(page.locator('.nas-sidebar__card-status--offline')).toHaveCount(4);
    expect(await commands(bridge, 'nas_login')).toEqual([]);

    await page.clock.runFor(500);
    await expect.poll(() => lines.some((line) => line.text === '[Tarvelo Pro] Auto-check complete.')).toBe(true);

    const calls = await commands(bridge, 'nas_login', 'nas_logout');
    expect(calls.map((call) => call.cmd)).toEqual(['nas_login', 'nas_logout', 'nas_login', 'nas_login']);
    expect(calls[0].args).toEqual({
      request: {
        address: 'https://127.0.0.1:5001',
        username: 'admin',
        password: 'secret',
        otp_code: null,
        device_id: 'TOKEN-1',
        certificate_sha256: null,
      },
    });
    expect(calls[2].args.request).toMatchObject({ address: 'http://127.0.0.3:5000', password: 'office-pw', device_id: null });

    const { connections } = await storeState(page);
    expect(connections.map((entry) => [entry.name, entry.status])).toEqual([
      ['Vault', 'online'],
      ['Attic', 'offline'],
      ['Office', 'offline'],
      ['Cellar', 'offline'],
    ]);
    // The device's answers replace what was known; empty ones do not; the check stamps nothing.
    expect(connections[0]).toMatchObject({
      model: 'DS1522+',
      dsm_version: 'DSM 7.2.2-72806',
      device_id: 'TOKEN-NEW',
      is_admin: false,
      updatedAt: '2026-01-01T00:00:00.000Z',
    });
    expect(connections[0]).not.toHaveProperty('sid');
    await expect(card(page, 'Vault').locator('.nas-sidebar__card-status--online')).toHaveCount(1);

    // One save, after the success, with the whole list and no session id.
    const saves = await commands(bridge, 'secure_save');
    expect(saves).toHaveLength(1);
    expect(saves[0].args.data).not.toContain('OLD-SID');
    expect(JSON.parse(saves[0].args.data).map((entry) => entry.id)).toEqual(['nas-1', 'nas-2', 'nas-3', 'nas-4']);

    const texts = lines.map((line) => [line.type, line.text]);
    expect(texts).toEqual([
      ['log', '[Tarvelo Pro] Auto-checking 4 NAS connection(s)...'],
      ['log', '[Tarvelo Pro] Checking Vault... with device token'],
      ['log', '[Tarvelo Pro] ✅ Vault is ONLINE (admin: false)'],
      ['log', '[Tarvelo Pro] Skipping Attic: no host or password stored'],
      ['log', '[Tarvelo Pro] Checking Office... no device token'],
      ['warning', '[Tarvelo Pro] ❌ Office login failed: No such account or incorrect password (code: 400)'],
      ['log', '[Tarvelo Pro] Checking Cellar... no device token'],
      ['warning', '[Tarvelo Pro] ❌ Cellar connection error: Network error: connection refused'],
      ['log', '[Tarvelo Pro] Auto-check complete.'],
    ]);
    for (const secret of ['secret', 'office-pw', 'cellar-pw', 'TOKEN-1', 'TOKEN-NEW', 'OLD-SID', '127.0.0.3', 'https://']) {
      expect(lines.filter((line) => line.text.includes(secret))).toEqual([]);
    }
  });

  test('the check shows "connecting" while it waits, and walks the list it started with', async ({ page, app, bridge }) => {
    const gate = await ConnectionGate.install(page);
    bridge.answer('secure_load', stored([nas({ id: 'nas-1', name: 'Vault' }), nas({ id: 'nas-2', name: 'Attic' })]));
    bridge.answer('nas_login', loginOk());
    bridge.answer('nas_logout', { ok: null });
    await app.open('/app');
    await gate.hold('nas_login');
    await page.clock.runFor(500);
    await gate.waitPending('nas_login');
    expect((await storeState(page)).connections.map((entry) => entry.status)).toEqual(['connecting', 'offline']);

    // Removed while its check runs: still signed in to, but its result finds no entry.
    await card(page, 'Vault').hover();
    await card(page, 'Vault').getByTitle('Remove').click();
    await confirmRemove(page);
    await gate.release('nas_login');
    await expect.poll(async () => (await commands(bridge, 'nas_login')).length).toBe(2);
    await expect.poll(async () => (await storeState(page)).connections.map((entry) => [entry.name, entry.status])).toEqual([['Attic', 'online']]);
  });

  test.describe('the plain list of earlier versions', () => {
    const legacy = [{ ...nas({ id: 'nas-9', name: 'Old Box', status: 'online' }), sid: 'LEGACY-SID' }];

    test('moves into the encrypted store and is removed', async ({ page, app, bridge }) => {
      await page.addInitScript(([key, value]) => localStorage.setItem(key, value), [LEGACY_KEY, JSON.stringify(legacy)]);
      await app.open('/app');
      await expect(names(page)).toHaveText(['Old Box']);
      await expect(page.locator('.nas-sidebar__card-status--offline')).toHaveCount(1);
      const saves = await commands(bridge, 'secure_save');
      expect(saves).toHaveLength(1);
      expect(saves[0].args).toMatchObject(WHERE);
      expect(JSON.parse(saves[0].args.data)).toEqual([{ ...nas({ id: 'nas-9', name: 'Old Box' }), status: 'offline' }]);
      await expect.poll(() => page.evaluate((key) => localStorage.getItem(key), LEGACY_KEY)).toBeNull();
    });

    test('stays when the encrypted save fails', async ({ page, app, bridge }) => {
      const lines = collectConsole(page);
      await page.addInitScript(([key, value]) => localStorage.setItem(key, value), [LEGACY_KEY, JSON.stringify(legacy)]);
      bridge.answer('secure_save', { error: 'Encryption error: disk full' });
      await app.open('/app');
      await expect(names(page)).toHaveText(['Old Box']);
      await expect.poll(() => lines.map((line) => line.text)).toContain('Failed to save encrypted: Encryption error: disk full');
      expect(await page.evaluate((key) => localStorage.getItem(key), LEGACY_KEY)).not.toBeNull();
    });

    test('is ignored when the encrypted store holds a list', async ({ page, app, bridge }) => {
      await page.addInitScript(([key, value]) => localStorage.setItem(key, value), [LEGACY_KEY, JSON.stringify(legacy)]);
      bridge.answer('secure_load', stored([nas({ name: 'Vault' })]));
      await app.open('/app');
      await expect(names(page)).toHaveText(['Vault']);
      expect(await commands(bridge, 'secure_save')).toEqual([]);
      expect(await page.evaluate((key) => localStorage.getItem(key), LEGACY_KEY)).not.toBeNull();
    });
  });

  for (const [what, answer, reason] of [
    ['a refused load', { error: 'Decryption failed (wrong key or corrupted data)' }, 'Decryption failed (wrong key or corrupted data)'],
    ['a text that is no list', { ok: '{"id":"nas-1"}' }, 'not a list'],
  ]) {
    test(`${what} leaves the rail empty and runs no check`, async ({ page, app, bridge }) => {
      const lines = collectConsole(page);
      bridge.answer('secure_load', answer);
      await app.open('/app');
      await expect.poll(() => lines.find((line) => line.text.startsWith('Failed to load connections:'))?.text).toContain(reason);
      await page.clock.runFor(2000);
      await expect(page.locator('.nas-sidebar__card')).toHaveCount(0);
      expect(lines.filter((line) => line.text.includes('Auto-check'))).toEqual([]);
    });
  }
});

test.describe('a saved list that cannot be read', () => {
  const FAILURE = 'Storage error: the master key file .master.key holds 33 bytes instead of 32, so the saved passwords cannot be opened; nothing was changed';
  const notice = (page) => page.locator('.nas-sidebar .store-notice--failure');

  async function addDeviceThroughTheDialog(page) {
    await page.keyboard.press('Control+KeyN');
    const dialog = page.locator('.nas-modal');
    await dialog.getByRole('button', { name: 'Enter address manually', exact: true }).click();
    await page.locator('#m-addr').fill('127.0.0.9');
    await page.locator('#m-user').fill('admin');
    await page.locator('#m-pass').fill('pw');
    await dialog.getByRole('button', { name: 'Connect', exact: true }).click();
    await expect(names(page)).toHaveText(['DiskStation']);
  }

  test('the rack says what failed, never saves over it, and sets it aside only on the word', async ({ page, app, bridge }) => {
    bridge.answer('secure_load', { error: FAILURE });
    bridge.answer('nas_discover', { ok: { devices: [], scanned_subnets: [] } });
    bridge.answer('nas_login', loginOk({ hostname: 'DiskStation', model: 'DS920+' }));
    await app.open('/app');
    await expect(notice(page)).toContainText('The saved devices cannot be read');
    await expect(notice(page)).toContainText(FAILURE);
    await expect(notice(page)).toHaveAttribute('role', 'alert');

    // A device added meanwhile stays in the rack but is not written over the unread list.
    await addDeviceThroughTheDialog(page);
    await page.clock.runFor(2000);
    expect(await commands(bridge, 'secure_save')).toEqual([]);

    // The offer asks first; Cancel changes nothing.
    await notice(page).getByRole('button', { name: 'Start a new list…' }).click();
    await expect(notice(page)).toContainText('renamed with the time, kept beside the new list');
    await notice(page).getByRole('button', { name: 'Cancel' }).click();
    expect(await commands(bridge, 'secure_save')).toEqual([]);

    await notice(page).getByRole('button', { name: 'Start a new list…' }).click();
    await notice(page).getByRole('button', { name: 'Set aside' }).click();
    await expect(notice(page)).toHaveCount(0);
    const saves = await commands(bridge, 'secure_save');
    expect(saves).toHaveLength(1);
    expect(saves[0].args).toMatchObject({ ...WHERE, setAside: true });
    expect(JSON.parse(saves[0].args.data).map((entry) => entry.name)).toEqual(['DiskStation']);

    // From then on saves go through as before.
    await card(page, 'DiskStation').getByTitle('Remove').click();
    await confirmRemove(page);
    await expect.poll(async () => (await commands(bridge, 'secure_save')).length).toBe(2);
    expect((await commands(bridge, 'secure_save'))[1].args.setAside).toBeUndefined();
  });

  test('a set-aside that fails keeps the notice with the new reason and saves nothing more', async ({ page, app, bridge }) => {
    bridge.answer('secure_load', { error: FAILURE });
    bridge.answer('secure_save', { error: 'Storage error: cannot lock the store folder (Permission denied)' });
    await app.open('/app');
    await notice(page).getByRole('button', { name: 'Start a new list…' }).click();
    await notice(page).getByRole('button', { name: 'Set aside' }).click();
    await expect(notice(page)).toContainText('Storage error: cannot lock the store folder (Permission denied)');
    expect(await commands(bridge, 'secure_save')).toHaveLength(1);
  });

  test('collapsed, the rack keeps a warning sign with the reason', async ({ page, app, bridge }) => {
    bridge.answer('secure_load', { error: FAILURE });
    await app.open('/app');
    await page.getByRole('button', { name: 'Collapse' }).click();
    await expect(notice(page)).toHaveAttribute('title', `The saved devices cannot be read: ${FAILURE}`);
  });
});

test.describe('where the key of the saved passwords lives', () => {
  const note = (page) => page.locator('.nas-sidebar .store-notice').filter({ hasText: 'Saved passwords are only kept in a local file' });
  for (const [where, answer, shown] of [
    ['a local file', { ok: { text: JSON.stringify([nas({ name: 'Vault' })]), keyPlace: 'file' } }, 1],
    ['the keyring', { ok: { text: JSON.stringify([nas({ name: 'Vault' })]), keyPlace: 'keyring' } }, 0],
    ['a store that does not say', stored([nas({ name: 'Vault' })]), 0],
  ]) {
    test(`${where}: the local-file note ${shown ? 'shows' : 'does not show'}`, async ({ page, app, bridge }) => {
      bridge.answer('secure_load', answer);
      await app.open('/app');
      await expect(names(page)).toHaveText(['Vault']);
      await expect(note(page)).toHaveCount(shown);
    });
  }
});

test.describe('connecting to a saved device', () => {
  const saved = [nas({ id: 'nas-1', name: 'Vault', device_id: 'TOKEN-1' }), nas({ id: 'nas-2', name: 'Attic', model: 'DS218+' })];

  async function openLoaded(page, app, bridge) {
    bridge.answer('secure_load', stored(saved));
    await app.open('/app');
    await expect(names(page)).toHaveText(['Vault', 'Attic']);
  }

  test('a card click shows the connecting screen, then the device is active', async ({ page, app, bridge }) => {
    const gate = await ConnectionGate.install(page);
    const lines = collectConsole(page);
    bridge.answer('nas_login', loginOk({ model: 'DS920+', did: 'TOKEN-2', is_admin: true }));
    await openLoaded(page, app, bridge);
    await gate.hold('nas_login');

    await card(page, 'Vault').click();
    await gate.waitPending('nas_login');
    await expect(page.locator('.nas-loading__name')).toHaveText('Vault');
    await expect(page.locator('.nas-loading__text')).toHaveText('Connecting');
    await expect(page.locator('.nas-loading__particle')).toHaveCount(20);
    // Another click while a connect runs does nothing.
    await card(page, 'Attic').click();
    expect(await commands(bridge, 'nas_login')).toHaveLength(1);

    await gate.release('nas_login');
    await expect(page.locator('.nas-loading')).toHaveCount(0);
    await expect(card(page, 'Vault')).toHaveClass(/nas-sidebar__card--active/);
    await expect(page.locator('.nav-sidebar__device-name')).toHaveText('Vault');
    const state = await storeState(page);
    expect(state).toMatchObject({ isConnecting: false, connectionError: null });
    expect(state.activeNas).toMatchObject({ id: 'nas-1', status: 'online', device_id: 'TOKEN-2', model: 'DS920+' });

    const [login] = await commands(bridge, 'nas_login');
    expect(login.args.request).toEqual({
      address: 'https://127.0.0.1:5001',
      username: 'admin',
      password: 'secret',
      otp_code: null,
      device_id: 'TOKEN-1',
      certificate_sha256: null,
    });
    await expect.poll(async () => (await savedLists(bridge)).at(-1)?.[0]?.device_id).toBe('TOKEN-2');
    expect(lines.map((line) => line.text)).toEqual(
      expect.arrayContaining(['[Tarvelo Pro] Connecting to Vault... with device token', '[Tarvelo Pro] ✅ Connected to Vault (admin: true)']),
    );

    // The active card signs in again when clicked.
    await card(page, 'Vault').click();
    await expect.poll(async () => (await commands(bridge, 'nas_login')).length).toBe(2);
  });

  for (const [what, answer, error] of [
    ['a refusal', loginRefused('2FA_REQUIRED', 403), '2FA_REQUIRED'],
    ['a refusal without a text', loginRefused(null, 105), 'Login failed'],
    ['a rejection', { error: 'Network error: timed out' }, 'Network error: timed out'],
    ['a rejection without a text', { error: '' }, 'Connection failed'],
  ]) {
    test(`${what} leaves the other device active and marks this one offline`, async ({ page, app, bridge }) => {
      bridge.answer('nas_login', [loginOk(), answer]);
      await openLoaded(page, app, bridge);
      await page.clock.runFor(0);
      await card(page, 'Vault').click();
      await expect(card(page, 'Vault')).toHaveClass(/nas-sidebar__card--active/);

      await card(page, 'Attic').click();
      await expect.poll(async () => (await storeState(page)).connectionError).toBe(error);
      const state = await storeState(page);
      expect(state.activeNas.id).toBe('nas-1');
      expect(state.isConnecting).toBe(false);
      expect(state.connections.map((entry) => entry.status)).toEqual(['online', 'offline']);
      await expect(card(page, 'Attic').locator('.nas-sidebar__card-status--offline')).toHaveCount(1);
      await expect(page.locator('.nav-sidebar__device-name')).toHaveText('Vault');
    });
  }

  test('a device without a password is not signed in to', async ({ page, app, bridge }) => {
    const lines = collectConsole(page);
    bridge.answer('secure_load', stored([nas({ id: 'nas-1', name: 'Vault', password: '' })]));
    await app.open('/app');
    await card(page, 'Vault').click();
    await expect.poll(() => lines.map((line) => line.text)).toContain('[Tarvelo Pro] Cannot connect to Vault: no password stored. Delete and re-add.');
    expect(await commands(bridge, 'nas_login')).toEqual([]);
    expect((await storeState(page)).isConnecting).toBe(false);
  });
});

test.describe('the one native session', () => {
  // Each saved device has its own address, so every sign-in names its device.
  const saved = [
    nas({ id: 'nas-1', name: 'Vault', host: '127.0.0.1' }),
    nas({ id: 'nas-2', name: 'Attic', host: '127.0.0.2' }),
    nas({ id: 'nas-3', name: 'Cellar', host: '127.0.0.3' }),
  ];
  const byHost = Object.fromEntries(saved.map((entry) => [entry.host, entry.name]));
  const deviceOf = (address) => {
    const host = address.replace(/^\w+:\/\//, '').split(':')[0];
    return byHost[host] ?? host;
  };
  /** The session steps in the order the native side received them. */
  const sessionSteps = async (bridge) =>
    (await commands(bridge, 'nas_login', 'nas_logout')).map((call) => (call.cmd === 'nas_logout' ? 'logout' : `login ${deviceOf(call.args.request.address)}`));
  const statuses = async (page) => (await storeState(page)).connections.map((entry) => [entry.name, entry.status]);
  const checkEnded = (lines) => expect.poll(() => lines.some((line) => line.text === '[Tarvelo Pro] Auto-check complete.')).toBe(true);

  /** Loads the saved devices and lets the check start; its first sign-in (Vault) is held. */
  async function openWithCheckHeld(page, app, bridge) {
    const gate = await ConnectionGate.install(page);
    bridge.answer('secure_load', stored(saved));
    bridge.answer('nas_logout', { ok: null });
    await app.open('/app');
    await expect(names(page)).toHaveText(['Vault', 'Attic', 'Cellar']);
    await gate.hold('nas_login');
    await page.clock.runFor(500);
    await gate.waitPending('nas_login');
    return gate;
  }

  test('a card click during the check waits for its pair, then keeps its session; nothing more is checked', async ({ page, app, bridge }) => {
    const lines = collectConsole(page);
    bridge.answer('nas_login', loginOk({ model: 'DS923+', is_admin: true }));
    const gate = await openWithCheckHeld(page, app, bridge);

    await card(page, 'Attic').click();
    await expect(page.locator('.nas-loading')).toBeVisible();
    await expect.poll(async () => (await storeState(page)).connections.map((entry) => entry.status)).toEqual(['connecting', 'connecting', 'offline']);
    // The connect waits behind the check's sign-in and sign-out.
    expect(await sessionSteps(bridge)).toEqual(['login Vault']);

    await gate.release('nas_login');
    await expect(card(page, 'Attic')).toHaveClass(/nas-sidebar__card--active/);
    await expect(page.locator('.nas-loading')).toHaveCount(0);
    await checkEnded(lines);
    // No sign-out after the user's sign-in: the session the views use is Attic's.
    expect(await sessionSteps(bridge)).toEqual(['login Vault', 'logout', 'login Attic']);
    expect(await statuses(page)).toEqual([
      ['Vault', 'online'],
      ['Attic', 'online'],
      ['Cellar', 'offline'],
    ]);
    expect((await storeState(page)).activeNas).toMatchObject({ id: 'nas-2', status: 'online', model: 'DS923+' });
    expect(lines.map((line) => line.text).filter((text) => /Auto-check|Checking|Connect/.test(text))).toEqual([
      '[Tarvelo Pro] Auto-checking 3 NAS connection(s)...',
      '[Tarvelo Pro] Checking Vault... no device token',
      '[Tarvelo Pro] Connecting to Attic... no device token',
      '[Tarvelo Pro] ✅ Connected to Attic (admin: true)',
      '[Tarvelo Pro] Auto-check stopped: a chosen device holds the session; 2 not checked',
      '[Tarvelo Pro] Auto-check complete.',
    ]);
  });

  test('a device connected before the check begins is not signed out by it', async ({ page, app, bridge }) => {
    const lines = collectConsole(page);
    bridge.answer('secure_load', stored(saved));
    bridge.answer('nas_login', loginOk());
    bridge.answer('nas_logout', { ok: null });
    await app.open('/app');
    await card(page, 'Cellar').click();
    await expect(card(page, 'Cellar')).toHaveClass(/nas-sidebar__card--active/);

    await page.clock.runFor(500);
    await checkEnded(lines);
    expect(await sessionSteps(bridge)).toEqual(['login Cellar']);
    expect(await statuses(page)).toEqual([
      ['Vault', 'offline'],
      ['Attic', 'offline'],
      ['Cellar', 'online'],
    ]);
  });

  test('a connect that fails during the check lets the check go on', async ({ page, app, bridge }) => {
    const lines = collectConsole(page);
    bridge.answer('nas_login', [loginOk(), { error: 'Network error: timed out' }, loginOk()]);
    const gate = await openWithCheckHeld(page, app, bridge);
    await card(page, 'Attic').click();
    await gate.release('nas_login');
    await checkEnded(lines);

    // Nothing of the user's is held, so the remaining devices are still tested.
    expect(await sessionSteps(bridge)).toEqual(['login Vault', 'logout', 'login Attic', 'login Attic', 'logout', 'login Cellar', 'logout']);
    const state = await storeState(page);
    expect(state).toMatchObject({ activeNas: null, isConnecting: false, connectionError: 'Network error: timed out' });
  });

  for (const [action, steps, active] of [
    ['Connect', ['login Vault', 'logout', 'login 127.0.0.9'], 'fresh-nas'],
    ['Test', ['login Vault', 'logout', 'login 127.0.0.9', 'logout', 'login Attic', 'logout', 'login Cellar', 'logout'], null],
  ]) {
    test(`${action} in the dialog during the check takes its turn between the check's pairs`, async ({ page, app, bridge }) => {
      const lines = collectConsole(page);
      bridge.answer('nas_login', loginOk({ host: '127.0.0.9' }));
      bridge.answer('nas_discover', { ok: { devices: [], scanned_subnets: [], elapsed_ms: 1 } });
      const gate = await openWithCheckHeld(page, app, bridge);

      await page.locator('.nas-sidebar__add-btn').click();
      const dialog = page.locator('.nas-modal');
      await dialog.getByRole('button', { name: 'Enter address manually' }).click();
      await page.locator('#m-addr').fill('127.0.0.9:5001');
      await page.locator('#m-user').fill('admin');
      await page.locator('#m-pass').fill('pw');
      await dialog.getByRole('button', { name: action, exact: true }).click();
      await expect(dialog.locator('.nas-login__status')).toHaveText(`${action}ing...`);
      expect(await sessionSteps(bridge)).toEqual(['login Vault']);

      await gate.release('nas_login');
      await checkEnded(lines);
      await expect.poll(() => sessionSteps(bridge)).toEqual(steps);
      expect((await storeState(page)).activeNas?.name ?? null).toBe(active);
    });
  }
});

test.describe('rename and remove', () => {
  const saved = [nas({ id: 'nas-1', name: 'Vault' }), nas({ id: 'nas-2', name: 'Attic', model: null })];

  async function openWithActive(page, app, bridge) {
    bridge.answer('secure_load', stored(saved));
    await app.open('/app');
    await expect(names(page)).toHaveText(['Vault', 'Attic']);
    await app.setStore({ activeNas: (await storeState(page)).connections[0] });
  }

  const renameField = (page) => page.getByRole('textbox', { name: 'Server name' });

  test('Enter commits: the entry moves to the end, is stamped and saved twice, and stays active', async ({ page, app, bridge }) => {
    await openWithActive(page, app, bridge);
    await card(page, 'Vault').hover();
    await card(page, 'Vault').getByTitle('Rename').click();
    await expect(renameField(page)).toBeFocused();
    await expect(renameField(page)).toHaveValue('Vault');
    await expect(card(page, 'Vault').locator('.nas-sidebar__card-actions')).toHaveCount(0);
    await renameField(page).fill('  Main vault  ');
    await renameField(page).press('Enter');

    await expect(names(page)).toHaveText(['Attic', 'Main vault']);
    await expect(renameField(page)).toHaveCount(0);
    await expect(card(page, 'Main vault')).toHaveClass(/nas-sidebar__card--active/);
    const state = await storeState(page);
    expect(state.activeNas).toMatchObject({ id: 'nas-1', name: 'Main vault', updatedAt: START.toISOString() });
    const lists = await savedLists(bridge);
    expect(lists.map((list) => list.map((entry) => entry.name))).toEqual([['Attic'], ['Attic', 'Main vault']]);
    // The active device is removed and added back, never signed out.
    expect(await commands(bridge, 'nas_logout')).toEqual([]);
  });

  test('leaving the field commits, Escape and a blank name change nothing', async ({ page, app, bridge }) => {
    await openWithActive(page, app, bridge);
    const rename = async (name) => {
      await card(page, name).hover();
      await card(page, name).getByTitle('Rename').click();
    };

    await rename('Vault');
    await renameField(page).fill('Changed');
    await renameField(page).press('Escape');
    await expect(names(page)).toHaveText(['Vault', 'Attic']);

    await rename('Vault');
    await renameField(page).fill('   ');
    await renameField(page).press('Enter');
    await expect(names(page)).toHaveText(['Vault', 'Attic']);
    expect(await commands(bridge, 'secure_save')).toEqual([]);

    // Even the same name moves the entry to the end.
    await rename('Vault');
    await page.locator('.nas-sidebar__header').click();
    await expect(names(page)).toHaveText(['Attic', 'Vault']);
    // Clicks inside the field never sign in.
    await rename('Attic');
    await renameField(page).click();
    await renameField(page).press('Escape');
    expect(await commands(bridge, 'nas_login')).toEqual([]);
  });

  test('removing the active device shows the empty state and sends no sign-out', async ({ page, app, bridge }) => {
    await openWithActive(page, app, bridge);
    await card(page, 'Vault').hover();
    await card(page, 'Vault').getByTitle('Remove').click();
    await confirmRemove(page);
    await expect(names(page)).toHaveText(['Attic']);
    await expect(page.locator('.empty-state')).toBeVisible();
    expect((await storeState(page)).activeNas).toBeNull();
    expect(await savedLists(bridge)).toEqual([[saved[1] && { ...saved[1], status: 'offline' }]]);
    expect(await commands(bridge, 'nas_logout', 'nas_login')).toEqual([]);
  });
});

test.describe('the rail', () => {
  test('collapsed: pictures and dots only, with tooltips; the server icon takes the model colour', async ({ page, app, bridge }) => {
    bridge.answer(
      'secure_load',
      stored([
        nas({ id: 'nas-1', name: 'Vault', model: 'DS920+' }),
        nas({ id: 'nas-2', name: 'Rack', model: 'RS1221+' }),
        nas({ id: 'nas-3', name: 'Bare', model: null }),
      ]),
    );
    await app.open('/app');
    await expect(card(page, 'Vault').locator('.nas-sidebar__card-img img')).toHaveAttribute('alt', 'DS920+');
    await expect(card(page, 'Rack').locator('.nas-sidebar__card-img svg')).toHaveAttribute('stroke', '#A78BFA');
    await expect(card(page, 'Bare').locator('.nas-sidebar__card-model')).toHaveText('Unknown');
    await expect(page.locator('.nas-sidebar__card').first()).not.toHaveAttribute('title');
    await expect(page.locator('.nas-sidebar__add-btn')).toHaveText('Add Server');
    await expect(page.locator('.nas-sidebar__add-btn')).toHaveAttribute('title', 'Add Synology Server (Ctrl+N)');

    await page.getByTitle('Collapse').click();
    await expect(page.locator('.nas-sidebar')).toHaveClass(/nas-sidebar--collapsed/);
    expect(await page.locator('.nas-sidebar__card').evaluateAll((cards) => cards.map((element) => element.title))).toEqual([
      'Vault (DS920+) · admin',
      'Rack (RS1221+) · admin',
      'Bare (NAS) · admin',
    ]);
    await expect(page.locator('.nas-sidebar__card-name, .nas-sidebar__card-actions, .nas-sidebar__title')).toHaveCount(0);
    await expect(page.locator('.nas-sidebar__card-status')).toHaveCount(3);
    await expect(page.locator('.nas-sidebar__add-btn')).toHaveText('');
    await expect(page.locator('.nas-sidebar__card-img svg').first()).toHaveAttribute('width', '28');
    await expect.poll(() => page.locator('.nas-sidebar').evaluate((element) => element.getBoundingClientRect().width)).toBe(56);

    await page.getByTitle('Expand').click();
    await expect(names(page)).toHaveText(['Vault', 'Rack', 'Bare']);
  });
});
