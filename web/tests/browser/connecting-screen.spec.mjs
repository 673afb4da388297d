import { ConnectionGate, loginOk, storeState } from './lib/connectionGate.mjs';
import { systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

// The connecting screen names the device the user clicked, even while the
// start-up check still has another device marked "connecting".
const START = new Date('2026-03-01T10:00:00Z');

const saved = [
  nas({ id: 'nas-1', name: 'Vault', host: '127.0.0.1' }),
  nas({ id: 'nas-2', name: 'Attic', host: '127.0.0.2' }),
  nas({ id: 'nas-3', name: '', model: 'DS218+', host: '127.0.0.3' }),
];
const cards = (page) => page.locator('.nas-sidebar__card');
const loadingName = (page) => page.locator('.nas-loading__name');
const statuses = async (page) => (await storeState(page)).connections.map((entry) => entry.status);
const logins = async (bridge) => (await bridge.calls((cmd) => cmd === 'nas_login')).map((call) => call.args.request.address);

test.beforeEach(async ({ page }) => {
  await page.clock.install({ time: new Date(START.getTime() - 60_000) });
  await page.clock.pauseAt(START);
});

for (const [clicked, index, shown] of [
  ['a named device', 1, 'Attic'],
  ['a device without a name', 2, 'DS218+'],
]) {
  test(`a click on ${clicked} during the check names that device, not the one checked`, async ({ page, app, bridge }) => {
    const gate = await ConnectionGate.install(page);
    bridge.answer('secure_load', { ok: JSON.stringify(saved) });
    bridge.answer('nas_login', loginOk());
    bridge.answer('nas_logout', { ok: null });
    bridge.answer('nas_get_system_info', { ok: systemInfo() });
    await app.open('/app');
    await expect(cards(page)).toHaveCount(3);
    await gate.hold('nas_login');
    await page.clock.runFor(500);
    await gate.waitPending('nas_login');

    await cards(page).nth(index).click();
    // The check's device comes first in the list and is "connecting" as well.
    await expect.poll(() => statuses(page)).toEqual(saved.map((_, position) => (position === 0 || position === index ? 'connecting' : 'offline')));
    await expect(loadingName(page)).toHaveText(shown);

    // The check's sign-in answers; its sign-out is held, with the click still waiting.
    await gate.hold('nas_logout');
    await gate.release('nas_login');
    await gate.waitPending('nas_logout');
    await expect(loadingName(page)).toHaveText(shown);

    await gate.release('nas_logout');
    await expect(page.locator('.nas-loading')).toHaveCount(0);
    expect((await storeState(page)).activeNas).toMatchObject({ id: saved[index].id });
    expect(await logins(bridge)).toEqual(['https://127.0.0.1:5001', `https://${saved[index].host}:5001`]);
  });
}
