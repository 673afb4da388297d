import { collectConsole, loginOk, loginRefused, storeState } from './lib/connectionGate.mjs';
import { systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

// A device's certificate as the page keeps it: pinned at the first sign-in,
// sent with every later one, and a changed one shown on the device's card
// until the user trusts it. The fake bridge answers as the native side does.
const START = new Date('2026-03-01T10:00:00Z');
const fingerprint = (seed) => Array.from({ length: 32 }, (_, index) => ((index * seed + 11) % 256).toString(16).toUpperCase().padStart(2, '0')).join(':');
const PINNED = fingerprint(7);
const PRESENTED = fingerprint(13);

const stored = (list) => ({ ok: JSON.stringify(list) });
const card = (page, name) => page.locator('.nas-sidebar__card', { hasText: name });
const logins = async (bridge) => (await bridge.calls((cmd) => cmd === 'nas_login')).map((call) => call.args.request);
const savedLists = async (bridge) => (await bridge.calls((cmd) => cmd === 'secure_save')).map((call) => JSON.parse(call.args.data));

/** What the native side answers when the device presents another certificate than the pinned one. */
const certificateChanged = () => {
  const refusal = loginRefused(
    `The device's certificate has changed: it presented ${PRESENTED}, but the certificate trusted for it is ${PINNED}. Nothing was sent to it.`,
  );
  refusal.ok.certificate_sha256 = PRESENTED;
  return refusal;
};

test.beforeEach(async ({ page, bridge }) => {
  bridge.answer('nas_get_system_info', { ok: systemInfo() });
  bridge.answer('nas_logout', { ok: null });
  await page.clock.install({ time: new Date(START.getTime() - 60_000) });
  await page.clock.pauseAt(START);
});

test('Add Server pins the certificate of the first sign-in, and every later sign-in sends it', async ({ page, app, bridge }) => {
  bridge.answer('nas_discover', { ok: { devices: [], scanned_subnets: [], elapsed_ms: 1 } });
  bridge.answer('nas_login', [loginOk({ host: '10.9.8.7', certificate_sha256: PINNED }), loginOk({ host: '10.9.8.7', certificate_sha256: PINNED })]);
  await app.open('/app');
  await page.clock.runFor(500);
  await page.locator('.nas-sidebar__add-btn').click();
  await page.getByRole('button', { name: 'Enter address manually', exact: true }).click();
  await page.locator('#m-addr').fill('10.9.8.7');
  await page.locator('#m-user').fill('admin');
  await page.locator('#m-pass').fill('secret');
  await page.locator('#m-pass').press('Enter');
  await expect.poll(async () => (await savedLists(bridge)).at(-1)?.[0]?.certificate_sha256).toBe(PINNED);
  expect((await logins(bridge))[0].certificate_sha256).toBeNull();

  // The card signs in again with the pin, and the footer says the session is pinned.
  await page.clock.runFor(1_000);
  await card(page, 'fresh-nas').click();
  await expect.poll(async () => (await logins(bridge)).length).toBe(2);
  expect((await logins(bridge))[1]).toMatchObject({ address: 'https://10.9.8.7:5001', certificate_sha256: PINNED });
  await expect(page.locator('.app-footer__session')).toHaveText('HTTPS · certificate pinned');
});

test('a device saved by an earlier version is pinned at its next sign-in', async ({ page, app, bridge }) => {
  bridge.answer('secure_load', stored([nas({ id: 'nas-1', name: 'Vault' })]));
  bridge.answer('nas_login', loginOk({ certificate_sha256: PINNED }));
  await app.open('/app');
  await page.clock.runFor(500);
  await expect.poll(async () => (await savedLists(bridge)).at(-1)?.[0]?.certificate_sha256).toBe(PINNED);
  expect((await logins(bridge))[0].certificate_sha256).toBeNull();
});

test('a changed certificate shows on the card with both fingerprints; only the user trusts it', async ({ page, app, bridge }) => {
  const lines = collectConsole(page);
  bridge.answer('secure_load', stored([nas({ id: 'nas-1', name: 'Vault', certificate_sha256: PINNED })]));
  bridge.answer('nas_login', [certificateChanged(), loginOk({ certificate_sha256: PRESENTED })]);
  await app.open('/app');
  await page.clock.runFor(500);

  const note = card(page, 'Vault').locator('.nas-sidebar__cert-change');
  await expect(note).toBeVisible();
  await expect(note.locator('[data-fingerprint="pinned"]')).toHaveText(PINNED);
  await expect(note.locator('[data-fingerprint="presented"]')).toHaveText(PRESENTED);
  expect(await logins(bridge)).toEqual([expect.objectContaining({ certificate_sha256: PINNED })]);

  // The start-up check, run again, passes the device by: it never signs in to it by itself.
  await page.evaluate(() => window.__TARVELO_STORES__.connection.getState().checkAllConnections());
  await expect.poll(() => lines.some((line) => line.text === '[Tarvelo Pro] Skipping Vault: its certificate has changed')).toBe(true);
  await page.clock.runFor(60_000);
  expect(await logins(bridge)).toHaveLength(1);
  expect((await storeState(page)).connections[0].certificate_sha256).toBe(PINNED);

  // The user's word: the new certificate is pinned and the device signed in to with it.
  await note.getByRole('button', { name: 'Trust the new certificate' }).click();
  await expect.poll(async () => (await logins(bridge)).length).toBe(2);
  expect((await logins(bridge))[1].certificate_sha256).toBe(PRESENTED);
  await expect(note).toHaveCount(0);
  await expect(card(page, 'Vault')).toHaveClass(/nas-sidebar__card--active/);
  await expect.poll(async () => (await savedLists(bridge)).at(-1)?.[0]?.certificate_sha256).toBe(PRESENTED);
});

test.describe('the security words say what is true', () => {
  for (const [name, fields, footer, label] of [
    ['pinned HTTPS', { certificate_sha256: PINNED }, 'HTTPS · certificate pinned', 'HTTPS · PINNED CERTIFICATES'],
    ['HTTPS without a pin', {}, 'HTTPS · certificate not verified', 'HTTPS · NOT ALL VERIFIED'],
    ['plain HTTP', { protocol: 'http', port: 5000 }, 'Plain HTTP · not encrypted', 'PLAIN HTTP IN USE'],
  ]) {
    test(name, async ({ page, app }) => {
      await app.open('/app');
      const device = nas({ id: 'nas-1', name: 'Vault', password: '', ...fields });
      await app.setStore({ connections: [device] });
      await expect(page.locator('[data-security-label]')).toHaveText(label);
      await expect(page.locator('.app-footer__session')).toHaveText('No server session');
      await app.setStore({ activeNas: device });
      await expect(page.locator('.app-footer__session')).toHaveText(footer);
      await expect(page.getByText('Local encrypted session')).toHaveCount(0);
    });
  }

  test('no saved device: HTTPS by default, pinned on first use', async ({ page, app }) => {
    await app.open('/app');
    await expect(page.locator('.empty-state__label')).toHaveText(['LAN DISCOVERY', 'HTTPS · PINNED ON FIRST USE', 'LIVE TELEMETRY']);
    await expect(page.getByText('ENCRYPTED ACCESS')).toHaveCount(0);
  });
});
