// What the rack and the views say about the one native session: a Test in the
// dialog never leaves the shown device signed out, a failed sign-in says so on
// its card, and a device saved once is never added twice.
import { ConnectionGate, loginOk, loginRefused, storeState } from './lib/connectionGate.mjs';
import { systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

const START = new Date('2026-03-01T10:00:00Z');
const stored = (list) => ({ ok: JSON.stringify(list) });
const card = (page, name) => page.locator('.nas-sidebar__card', { hasText: name });
const dialog = (page) => page.locator('.nas-modal');
const sessionSteps = async (bridge) =>
  (await bridge.calls((cmd) => cmd === 'nas_login' || cmd === 'nas_logout')).map((call) =>
    call.cmd === 'nas_logout' ? 'logout' : `login ${call.args.request.address} ${call.args.request.password}`,
  );

test.beforeEach(async ({ page }) => {
  await page.clock.install({ time: new Date(START.getTime() - 60_000) });
  await page.clock.pauseAt(START);
});

/** Loads the saved list (devices without a password are passed by in the start-up check) and lets the check start. */
async function openRack(page, app, bridge, list, logins) {
  bridge.answer('secure_load', stored(list));
  bridge.answer('nas_login', logins);
  bridge.answer('nas_logout', { ok: null });
  // A signed-in device's Dashboard asks for its figures.
  bridge.answer('nas_get_system_info', { ok: systemInfo() });
  bridge.answer('nas_discover', { ok: { devices: [], scanned_subnets: [], elapsed_ms: 1 } });
  await app.open('/app');
  await page.clock.runFor(500);
}

async function fillDialog(page, { address, username = 'admin', password }) {
  await page.locator('.nas-sidebar__add-btn').click();
  await dialog(page).getByRole('button', { name: 'Enter address manually' }).click();
  await page.locator('#m-addr').fill(address);
  await page.locator('#m-user').fill(username);
  await page.locator('#m-pass').fill(password);
}

test('Test in the dialog signs the shown device in again, behind the connecting screen', async ({ page, app, bridge }) => {
  const gate = await ConnectionGate.install(page);
  const vault = loginOk({ host: '127.0.0.1' });
  await openRack(
    page,
    app,
    bridge,
    [nas({ id: 'nas-1', name: 'Vault', host: '127.0.0.1', password: 'vault-pw' })],
    [
      vault, // the start-up check
      vault, // the card
      loginOk({ host: '127.0.0.9', hostname: 'other-nas' }), // the Test
      vault, // the restoring sign-in
    ],
  );
  // The check signs Vault in and out; then the user opens it.
  await expect.poll(async () => (await sessionSteps(bridge)).length).toBe(2);
  await card(page, 'Vault').click();
  await expect.poll(async () => (await storeState(page)).activeNas?.status).toBe('online');

  await fillDialog(page, { address: '127.0.0.9:5001', password: 'other-pw' });
  await gate.hold('nas_login');
  await dialog(page).getByRole('button', { name: 'Test', exact: true }).click();
  await gate.waitPending('nas_login');
  // Let the Test's sign-in answer and hold the next one, the sign-in that restores Vault (in one step of the page).
  await page.evaluate(() => {
    window.__TARVELO_GATE__.release('nas_login');
    window.__TARVELO_GATE__.hold('nas_login');
  });
  await expect(dialog(page).locator('.nas-login__status')).toHaveText('✓ DS923+ verified');
  // While it waits, the views show the connecting screen, not "Not connected".
  await gate.waitPending('nas_login');
  await expect(page.locator('.nas-loading')).toBeVisible();
  await gate.release('nas_login');
  await expect(page.locator('.nas-loading')).toHaveCount(0);

  expect(await sessionSteps(bridge)).toEqual([
    'login https://127.0.0.1:5001 vault-pw',
    'logout',
    'login https://127.0.0.1:5001 vault-pw',
    'login 127.0.0.9:5001 other-pw',
    'logout',
    'login https://127.0.0.1:5001 vault-pw',
  ]);
  const state = await storeState(page);
  expect(state.activeNas).toMatchObject({ id: 'nas-1', status: 'online' });
});

test('a failed sign-in says so on the card; its sign-in can be changed from there and is kept in place', async ({ page, app, bridge }) => {
  await openRack(
    page,
    app,
    bridge,
    [nas({ id: 'nas-1', name: 'Vault', host: '127.0.0.1', password: '' }), nas({ id: 'nas-2', name: 'Attic', host: '127.0.0.2', password: 'old-pw' })],
    [loginRefused('No such account or incorrect password', 400), loginOk({ host: '127.0.0.2', hostname: 'attic-nas' })],
  );
  // The start-up check's sign-in is refused: the card says why.
  await expect(card(page, 'Attic').locator('.nas-sidebar__card-error')).toHaveText('No such account or incorrect password');
  await expect(card(page, 'Attic').locator('.nas-sidebar__card-status--offline')).toHaveCount(1);

  await card(page, 'Attic').hover();
  await card(page, 'Attic').getByRole('button', { name: 'Change sign-in' }).click();
  await expect(page.locator('#m-addr')).toHaveValue('https://127.0.0.2:5001');
  await expect(page.locator('#m-user')).toHaveValue('admin');
  await page.locator('#m-pass').fill('new-pw');
  await dialog(page).getByRole('button', { name: 'Connect', exact: true }).click();
  await expect(dialog(page).locator('.nas-login__status')).toHaveText('Connected!');

  const state = await storeState(page);
  expect(state.connections.map((entry) => [entry.id, entry.name, entry.password, entry.status])).toEqual([
    ['nas-1', 'Vault', '', 'offline'],
    ['nas-2', 'Attic', 'new-pw', 'online'],
  ]);
  expect(state.activeNas).toMatchObject({ id: 'nas-2', name: 'Attic' });
  await expect(card(page, 'Attic').locator('.nas-sidebar__card-error')).toHaveCount(0);
});

test('Connect or Test of an address and account already saved updates that card, never adds one', async ({ page, app, bridge }) => {
  await openRack(
    page,
    app,
    bridge,
    [nas({ id: 'nas-1', name: 'My vault', host: '127.0.0.1', port: 5001, username: 'admin', password: '' })],
    loginOk({ host: '127.0.0.1', port: 5001, use_https: true, model: 'DS1522+', did: 'TOKEN-9' }),
  );
  for (const [action, username] of [
    ['Test', 'admin'],
    ['Connect', 'ADMIN'],
  ]) {
    await fillDialog(page, { address: '127.0.0.1', username, password: 'pw' });
    await dialog(page).getByRole('button', { name: action, exact: true }).click();
    await expect(dialog(page).locator('.nas-login__status')).toHaveText(action === 'Test' ? '✓ DS1522+ verified' : 'Connected!');
    await page.clock.runFor(3000);
    await expect(dialog(page)).toHaveCount(0);
  }
  const { connections } = await storeState(page);
  expect(connections.map((entry) => [entry.id, entry.name, entry.model, entry.device_id])).toEqual([['nas-1', 'My vault', 'DS1522+', 'TOKEN-9']]);
  await expect(page.locator('.nas-sidebar__card')).toHaveCount(1);
});

test('the cards of several accounts on one device each show their account', async ({ page, app, bridge }) => {
  const account = (id, username) => nas({ id, name: 'Vault', host: '127.0.0.1', username, password: '' });
  await openRack(page, app, bridge, [account('nas-1', 'admin'), account('nas-2', 'alice'), account('nas-3', 'guest')], []);
  await expect(page.locator('.nas-sidebar__card-account')).toHaveText(['admin', 'alice', 'guest']);
  await page.getByTitle('Collapse').click();
  expect(await page.locator('.nas-sidebar__card').evaluateAll((cards) => cards.map((element) => element.title))).toEqual([
    'Vault (DS920+) · admin',
    'Vault (DS920+) · alice',
    'Vault (DS920+) · guest',
  ]);
});

test("a card's address, account and password can be changed at any time, and the card stays itself", async ({ page, app, bridge }) => {
  await openRack(
    page,
    app,
    bridge,
    [nas({ id: 'nas-1', name: 'Vault', host: '127.0.0.1', password: '' }), nas({ id: 'nas-2', name: 'Attic', host: '127.0.0.2', password: '' })],
    loginOk({ host: '127.0.0.5', port: 5002, model: 'DS1522+' }),
  );
  // No sign-in has failed: the card offers the change all the same.
  await expect(page.locator('.nas-sidebar__card-error')).toHaveCount(0);
  await card(page, 'Vault').hover();
  await card(page, 'Vault').getByRole('button', { name: 'Change sign-in' }).click();
  await expect(dialog(page).locator('.nas-modal__subtitle')).toHaveText('Sign-in of Vault');
  await page.locator('#m-addr').fill('127.0.0.5:5002');
  await page.locator('#m-user').fill('backup');
  await page.locator('#m-pass').fill('new-pw');
  await dialog(page).getByRole('button', { name: 'Connect', exact: true }).click();
  await expect(dialog(page).locator('.nas-login__status')).toHaveText('Connected!');

  const state = await storeState(page);
  expect(state.connections.map((entry) => [entry.id, entry.name, entry.host, entry.port, entry.username, entry.password])).toEqual([
    ['nas-1', 'Vault', '127.0.0.5', 5002, 'backup', 'new-pw'],
    ['nas-2', 'Attic', '127.0.0.2', 5001, 'admin', ''],
  ]);
  expect(state.activeNas).toMatchObject({ id: 'nas-1', username: 'backup' });
  await expect(card(page, 'Vault').locator('.nas-sidebar__card-account')).toHaveText('backup');
});

test('Remove asks first: Cancel keeps the server and its password, Remove drops both', async ({ page, app, bridge }) => {
  await openRack(page, app, bridge, [nas({ id: 'nas-1', name: 'Vault', host: '127.0.0.1', password: '' })], []);
  const question = page.locator('.confirm-dialog');
  const removals = async () => (await bridge.calls((cmd) => cmd === 'secure_save')).filter((call) => JSON.parse(call.args.data).length === 0);
  for (const [choice, left] of [
    ['Cancel', 1],
    ['Remove', 0],
  ]) {
    await card(page, 'Vault').hover();
    await card(page, 'Vault').getByTitle('Remove').click();
    await expect(question.locator('.confirm-dialog__title')).toHaveText('Remove Vault?');
    await expect(question).toContainText('the account admin and its password');
    await question.getByRole('button', { name: choice }).click();
    await page.clock.runFor(200);
    await expect(question).toHaveCount(0);
    await expect(page.locator('.nas-sidebar__card')).toHaveCount(left);
    expect(await removals()).toHaveLength(1 - left);
  }
});
