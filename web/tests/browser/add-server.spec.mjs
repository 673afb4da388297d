import { ConnectionGate, collectConsole, loginOk, loginRefused, storeState } from './lib/connectionGate.mjs';
import { systemInfo } from './dashboard-fixtures.mjs';
import { expect, nas, test } from './lib/fixtures.mjs';

// The Add Server dialog through the page, with the fake bridge and the fake clock.
const START = new Date('2026-03-01T10:00:00Z');

const device = (fields = {}) => ({
  host: '192.168.1.20',
  port: 5001,
  protocol: 'https',
  address: 'https://192.168.1.20:5001',
  name: 'vault',
  model: 'DS920+',
  dsm_version: 'DSM 7.2',
  ...fields,
});
const discovery = (devices, subnets = ['192.168.1.0/24']) => ({ ok: { devices, scanned_subnets: subnets, elapsed_ms: 42 } });

const dialog = (page) => page.locator('.nas-modal');
const status = (page) => dialog(page).locator('.nas-login__status');
const field = (page, id) => page.locator(`#${id}`);
const commands = (bridge, ...wanted) => bridge.calls((cmd) => wanted.includes(cmd));
const button = (page, name) => dialog(page).getByRole('button', { name, exact: true });

test.beforeEach(async ({ page }) => {
  await page.clock.install({ time: new Date(START.getTime() - 60_000) });
  await page.clock.pauseAt(START);
});

/** Opens the page and lets its start-up check of the (empty) list pass first. */
async function openApp(page, app) {
  await app.open('/app');
  await page.clock.runFor(500);
}

async function openDialog(page, app) {
  await openApp(page, app);
  await page.locator('.nas-sidebar__add-btn').click();
  await expect(dialog(page)).toBeVisible();
}

test.describe('discover step', () => {
  test('lists the devices found, in the order of the reply', async ({ page, app, bridge }) => {
    bridge.answer(
      'nas_discover',
      discovery(
        [
          device(),
          device({ host: '192.168.1.9', port: 5000, protocol: 'http', address: 'http://192.168.1.9:5000', name: 'Synology at 192.168.1.9', model: null }),
        ],
        ['10.0.0.0/24', '192.168.1.0/24'],
      ),
    );
    await openDialog(page, app);
    await expect(dialog(page).locator('.nas-modal__title')).toHaveText('Discover Synology Servers');
    await expect(dialog(page).locator('.nas-modal__subtitle')).toHaveText('Secure local network discovery');
    await expect(page.locator('.nas-discovery__line')).toHaveText('Scanned 10.0.0.0/24, 192.168.1.0/24');
    await expect(page.locator('.nas-discovery__heading')).toHaveText('Synology devices on this network');
    const devices = page.locator('.nas-discovery__device');
    await expect(devices).toHaveCount(2);
    await expect(devices.nth(0)).toContainText('vault');
    await expect(devices.nth(0).locator('.nas-discovery__device-address')).toHaveText('192.168.1.20:5001 · HTTPS');
    await expect(devices.nth(0).locator('img')).toHaveAttribute('alt', 'DS920+');
    await expect(devices.nth(1).locator('.nas-discovery__device-model')).toHaveText('Synology DSM server');
    await expect(devices.nth(1).locator('.nas-discovery__device-address')).toHaveText('192.168.1.9:5000 · HTTP');
    await expect(devices.nth(1).locator('img')).toHaveCount(0);
    await expect(page.locator('.nas-discovery__verified')).toHaveText(['Found', 'Found']);
    expect(await commands(bridge, 'nas_discover')).toHaveLength(1);
  });

  test('while scanning, then nothing found, then a failure and a new try', async ({ page, app, bridge }) => {
    const gate = await ConnectionGate.install(page);
    bridge.answer('nas_discover', [
      discovery([], ['10.0.0.0/24', '192.168.1.0/24']),
      { error: 'No active private local-network interface was found.' },
      discovery([device()]),
    ]);
    await openApp(page, app);
    await gate.hold('nas_discover');
    await page.locator('.nas-sidebar__add-btn').click();
    await gate.waitPending('nas_discover');
    await expect(page.locator('.nas-discovery__heading')).toHaveText('Scanning your local network…');
    await expect(page.locator('.nas-discovery__radar')).toHaveClass(/nas-discovery__radar--active/);
    await expect(page.locator('.nas-discovery__results')).toHaveText('Looking for DSM on ports 5000 and 5001…');
    await expect(page.locator('.nas-discovery__rescan')).toBeDisabled();
    await expect(page.locator('.nas-discovery__rescan svg')).toHaveClass(/spin/);
    await gate.release('nas_discover');

    await expect(page.locator('.nas-discovery__empty')).toContainText('No Synology servers found');
    await expect(page.locator('.nas-discovery__line')).toHaveText('Scanned 10.0.0.0/24, 192.168.1.0/24');
    await button(page, 'Scan again').last().click();
    await expect(page.locator('.nas-discovery__empty--error')).toContainText('Couldn’t scan this network');
    await expect(page.locator('.nas-discovery__error')).toHaveText('No active private local-network interface was found.');
    await button(page, 'Try again').click();
    await expect(page.locator('.nas-discovery__device')).toHaveCount(1);
    expect(await commands(bridge, 'nas_discover')).toHaveLength(3);
  });

  test('Ctrl+N and Meta+N open it from anywhere and start over; Ctrl+Shift+N does not', async ({ page, app, bridge }) => {
    bridge.answer('nas_discover', discovery([device()]));
    await openApp(page, app);
    await page.keyboard.press('Control+Shift+KeyN');
    await expect(dialog(page)).toHaveCount(0);
    await page.keyboard.press('Control+KeyN');
    await expect(dialog(page)).toBeVisible();

    await page.locator('.nas-discovery__device').click();
    await field(page, 'm-user').fill('admin');
    await page.keyboard.press('Meta+KeyN');
    await expect(page.locator('.nas-discovery__device')).toHaveCount(1);
    expect(await commands(bridge, 'nas_discover')).toHaveLength(2);
    await page.locator('.nas-discovery__device').click();
    await expect(field(page, 'm-user')).toHaveValue('');

    const prevented = await page.evaluate(() => {
      const event = new KeyboardEvent('keydown', { code: 'KeyN', key: 'n', ctrlKey: true, bubbles: true, cancelable: true });
      document.querySelector('#m-user').dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(prevented).toBe(true);
  });

  test('the overlay, the close button and Cancel close it; clicks inside do not', async ({ page, app, bridge }) => {
    bridge.answer('nas_discover', discovery([]));
    await openDialog(page, app);
    await page.locator('.nas-discovery__footer').click();
    await expect(dialog(page)).toBeVisible();
    await page.locator('.nas-modal-overlay').click({ position: { x: 5, y: 5 } });
    await expect(dialog(page)).toHaveCount(0);

    await page.locator('.nas-sidebar__add-btn').click();
    await button(page, 'Close').click();
    await expect(dialog(page)).toHaveCount(0);

    await page.locator('.nas-sidebar__add-btn').click();
    await button(page, 'Enter address manually').click();
    await button(page, 'Cancel').click();
    await expect(dialog(page)).toHaveCount(0);
  });
});

// A button that moves between the press and the release (the panel slides in, a
// scan reply grows the list above the footer) gets the click all the same: the
// browser alone would send it to what both ends have in common, so nothing
// happened, or the overlay under a release below the panel closed the dialog.
test.describe('a press on a button that moves', () => {
  const manual = (page) => button(page, 'Enter address manually');
  /** Holds the panel's slide-in at its first frame, as a busy page shows it; the function returned ends it. */
  async function holdSlideIn(page) {
    await page.evaluate(() => {
      const [slide] = document.querySelector('.nas-modal').getAnimations();
      slide.pause();
      slide.currentTime = 0;
    });
    return () => page.evaluate(() => document.querySelector('.nas-modal').getAnimations()[0].finish());
  }
  /** Holds the scan's reply until the function returned lets it come. */
  async function holdScan(page, gate) {
    await gate.hold('nas_discover');
    return async () => {
      await gate.release('nas_discover');
      await expect(dialog(page).locator('.nas-discovery__device')).toHaveCount(6);
    };
  }
  /** Presses at `at` (a fraction of the height) of "Enter address manually", lets the move happen, releases there. */
  async function pressAcrossMove(page, move, at) {
    const box = await manual(page).boundingBox();
    const point = { x: box.x + box.width / 2, y: box.y + box.height * at };
    await page.mouse.move(point.x, point.y);
    await page.mouse.down();
    await move();
    const moved = await manual(page).boundingBox();
    const under = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.className, point);
    await page.mouse.up();
    return { moved: moved.y !== box.y, under };
  }

  for (const { name, hold, at, under } of [
    { name: 'in the middle while the dialog slides in', hold: 'slide', at: 0.5, under: /nas-discovery__footer/ },
    { name: 'at its lower edge while the dialog slides in, released below the panel', hold: 'slide', at: 0.95, under: /^nas-modal-overlay$/ },
    { name: 'while the scan runs, released over a device its reply then listed', hold: 'scan', at: 0.5, under: /^nas-discovery__device/ },
  ]) {
    test(`"Enter address manually" pressed ${name} shows the address form`, async ({ page, app, bridge }) => {
      const gate = await ConnectionGate.install(page);
      bridge.answer('nas_discover', discovery(Array.from({ length: 6 }, (_, index) => device({ host: `192.168.1.${20 + index}`, name: `vault-${index}` }))));
      await openApp(page, app);
      const scanHeld = hold === 'scan' ? await holdScan(page, gate) : null;
      await page.locator('.nas-sidebar__add-btn').click();
      await expect(manual(page)).toBeVisible();
      if (scanHeld) await expect(dialog(page).locator('.nas-discovery__scanning')).toBeVisible();
      const move = scanHeld ?? (await holdSlideIn(page));

      const press = await pressAcrossMove(page, move, at);
      // The button moved away from the pointer, which was over this when released.
      expect(press.moved).toBe(true);
      expect(press.under).toMatch(under);
      await expect(field(page, 'm-addr')).toBeVisible();
      await expect(dialog(page).locator('.nas-modal__subtitle')).toHaveText('Manual server connection');
    });
  }

  test('a press that leaves the button before the release clicks nothing', async ({ page, app, bridge }) => {
    bridge.answer('nas_discover', discovery([]));
    await openDialog(page, app);
    const end = await holdSlideIn(page);
    const box = await manual(page).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await end();
    const title = await dialog(page).locator('.nas-modal__title').boundingBox();
    await page.mouse.move(title.x + 4, title.y + 4);
    await page.mouse.up();
    await expect(dialog(page).locator('.nas-modal__title')).toHaveText('Discover Synology Servers');
    await expect(field(page, 'm-addr')).toHaveCount(0);
  });
});

test.describe('credentials step', () => {
  test('a picked device: summary, focused user name, and "Fill all fields" for an empty field only', async ({ page, app, bridge }) => {
    bridge.answer('nas_discover', discovery([device({ model: null, name: 'bare' })]));
    bridge.answer('nas_login', loginRefused('No such account or incorrect password', 400));
    await openDialog(page, app);
    await page.locator('.nas-discovery__device').click();

    await expect(dialog(page).locator('.nas-modal__title')).toHaveText('Connect to Server');
    await expect(dialog(page).locator('.nas-modal__subtitle')).toHaveText('bare');
    await expect(page.locator('.nas-credentials__selected')).toContainText('Synology NAS · 192.168.1.20:5001');
    await expect(field(page, 'm-addr')).toHaveCount(0);
    await expect(field(page, 'm-user')).toBeFocused();
    await expect(status(page)).toHaveCount(0);

    await field(page, 'm-user').fill('admin');
    await button(page, 'Test').click();
    await expect(status(page)).toHaveText('Fill all fields');
    await expect(status(page)).toHaveClass(/nas-login__status--error/);
    expect(await commands(bridge, 'nas_login')).toEqual([]);

    // Blanks are not empty.
    await field(page, 'm-pass').fill(' ');
    await field(page, 'm-pass').press('Enter');
    await expect(status(page)).toHaveText('No such account or incorrect password');
    const [login] = await commands(bridge, 'nas_login');
    expect(login.args).toEqual({
      request: {
        address: 'https://192.168.1.20:5001',
        username: 'admin',
        password: ' ',
        otp_code: null,
        device_id: null,
        certificate_sha256: null,
      },
    });
  });

  test('a typed address: trimmed with the user name, password unchanged; Back keeps the list and scans nothing', async ({ page, app, bridge }) => {
    bridge.answer('nas_discover', discovery([device()]));
    bridge.answer('nas_login', [loginRefused(null, 105), { error: 'QuickConnect resolution failed: not found' }, { error: '' }]);
    await openDialog(page, app);
    await button(page, 'Enter address manually').click();
    await expect(dialog(page).locator('.nas-modal__subtitle')).toHaveText('Manual server connection');
    await expect(field(page, 'm-addr')).toBeFocused();
    await expect(field(page, 'm-addr')).toHaveAttribute('placeholder', 'IP, domain, or QuickConnect ID');
    await expect(page.locator('.input-hint')).toHaveText('e.g. 192.168.1.100:5001 • nas.example.com • myQCID');

    await field(page, 'm-addr').fill('  myqcid  ');
    await field(page, 'm-user').fill(' admin ');
    await field(page, 'm-pass').fill(' p@ss ');
    await expect(field(page, 'm-pass')).toHaveAttribute('type', 'password');
    await dialog(page).getByRole('button', { name: 'Show password' }).click();
    await expect(field(page, 'm-pass')).toHaveAttribute('type', 'text');

    for (const expected of ['Failed', 'QuickConnect resolution failed: not found', 'Failed']) {
      await button(page, 'Connect').click();
      await expect(status(page)).toHaveText(expected);
    }
    const logins = await commands(bridge, 'nas_login');
    expect(logins[0].args.request).toEqual({
      address: 'myqcid',
      username: 'admin',
      password: ' p@ss ',
      otp_code: null,
      device_id: null,
      certificate_sha256: null,
    });

    await dialog(page).getByTitle('Back to discovered devices').click();
    await expect(page.locator('.nas-discovery__device')).toHaveCount(1);
    await button(page, 'Enter address manually').click();
    await expect(field(page, 'm-user')).toHaveValue(' admin ');
    await expect(status(page)).toHaveCount(0);
    expect(await commands(bridge, 'nas_discover')).toHaveLength(1);
  });

  test('two-step: the code field, then Connect adds the device with its token and makes it active', async ({ page, app, bridge }) => {
    const gate = await ConnectionGate.install(page);
    const lines = collectConsole(page);
    bridge.answer('nas_discover', discovery([device()]));
    bridge.answer('nas_login', [
      loginRefused('2FA_REQUIRED', 403),
      loginOk({ host: '192.168.1.20', port: 5001, hostname: 'vault', model: 'DS920+', did: 'DEVICE-TOKEN' }),
    ]);
    bridge.answer('nas_get_system_info', { ok: systemInfo() });
    await openDialog(page, app);
    await page.locator('.nas-discovery__device').click();
    await field(page, 'm-user').fill('twostep');
    await field(page, 'm-pass').fill('hunter2');
    await button(page, 'Connect').click();

    await expect(field(page, 'm-otp')).toBeFocused();
    await expect(field(page, 'm-otp')).toHaveAttribute('maxlength', '6');
    await expect(status(page)).toHaveCount(0);
    await field(page, 'm-otp').fill('123456');

    await gate.hold('nas_login');
    await field(page, 'm-otp').press('Enter');
    await gate.waitPending('nas_login');
    await expect(status(page)).toHaveText('Connecting...');
    await expect(status(page).locator('.spinner-sm')).toHaveCount(1);
    await expect(button(page, 'Connecting...')).toBeDisabled();
    await expect(button(page, 'Test')).toBeDisabled();
    await gate.release('nas_login');

    await expect(status(page)).toHaveText('Connected!');
    // The connecting screen never shows: the new device is active at once.
    await expect(page.locator('.nas-loading')).toHaveCount(0);
    await expect(page.locator('.nas-sidebar__card--active .nas-sidebar__card-name')).toHaveText('vault');
    const logins = await commands(bridge, 'nas_login');
    expect(logins[1].args.request).toEqual({
      address: 'https://192.168.1.20:5001',
      username: 'twostep',
      password: 'hunter2',
      otp_code: '123456',
      device_id: null,
      certificate_sha256: null,
    });

    const { connections, activeNas, isConnecting } = await storeState(page);
    expect(isConnecting).toBe(false);
    // The clock stands 500 ms after the start: the time of the start-up check.
    const now = new Date(START.getTime() + 500);
    expect(connections).toEqual([
      {
        id: `nas-${now.getTime()}`,
        name: 'vault',
        host: '192.168.1.20',
        port: 5001,
        protocol: 'https',
        username: 'twostep',
        password: 'hunter2',
        device_id: 'DEVICE-TOKEN',
        model: 'DS920+',
        dsm_version: 'DSM 7.2.2-72806',
        serial: '2260NEW',
        status: 'online',
        is_admin: true,
        updatedAt: now.toISOString(),
      },
    ]);
    expect(activeNas).toEqual(connections[0]);
    const [save] = await commands(bridge, 'secure_save');
    expect(JSON.parse(save.args.data)).toEqual(connections);

    await page.clock.runFor(499);
    await expect(dialog(page)).toBeVisible();
    await page.clock.runFor(1);
    await expect(dialog(page)).toHaveCount(0);
    expect(await commands(bridge, 'nas_logout')).toEqual([]);
    expect(lines.filter((line) => /hunter2|DEVICE-TOKEN|123456/.test(line.text))).toEqual([]);
  });

  test('Test with an active device: verified, signed out again, the device signed in again and still active, closed after 1.2 s', async ({
    page,
    app,
    bridge,
  }) => {
    bridge.answer('nas_discover', discovery([]));
    const tested = loginOk({ host: '10.0.0.7', model: null, hostname: null });
    const vault = loginOk();
    bridge.answer('nas_login', [tested, vault, tested, vault]);
    bridge.answer('nas_logout', { error: 'ignored' });
    bridge.answer('nas_get_system_info', { ok: systemInfo() });
    await openApp(page, app);
    await app.setStore({ activeNas: nas({ id: 'nas-1', name: 'Vault' }), connections: [nas({ id: 'nas-1', name: 'Vault' })] });
    await page.keyboard.press('Control+KeyN');
    await button(page, 'Enter address manually').click();
    await field(page, 'm-addr').fill('10.0.0.7:5001');
    await field(page, 'm-user').fill('admin');
    await field(page, 'm-pass').fill('pw');
    await button(page, 'Test').click();

    await expect(status(page)).toHaveText('✓ NAS verified');
    await expect(status(page)).toHaveClass(/nas-login__status--success/);
    expect(await commands(bridge, 'nas_logout')).toHaveLength(1);
    // The Test ended the native session of the shown device, which signs in again.
    await expect
      .poll(async () => (await commands(bridge, 'nas_login')).map((call) => call.args.request.address))
      .toEqual(['10.0.0.7:5001', 'https://127.0.0.1:5001']);
    const { connections, activeNas } = await storeState(page);
    expect(connections.map((entry) => [entry.name, entry.status])).toEqual([
      ['Vault', 'online'],
      ['10', 'online'],
    ]);
    expect(activeNas.id).toBe('nas-1');

    await page.clock.runFor(1199);
    await expect(dialog(page)).toBeVisible();
    await page.clock.runFor(1);
    await expect(dialog(page)).toHaveCount(0);
    await expect(page.locator('.nas-sidebar__card--active .nas-sidebar__card-name')).toHaveText('Vault');

    // The dialog's status is idle again at the next opening, and the same device tested again is updated in place.
    await page.keyboard.press('Control+KeyN');
    await button(page, 'Enter address manually').click();
    await expect(status(page)).toHaveCount(0);
    await field(page, 'm-addr').fill('10.0.0.7:5001');
    await field(page, 'm-user').fill('admin');
    await field(page, 'm-pass').fill('pw');
    await button(page, 'Test').click();
    await expect(status(page)).toHaveText('✓ NAS verified');
    const ids = (await storeState(page)).connections.map((entry) => entry.id);
    expect(ids).toEqual(connections.map((entry) => entry.id));
  });
});
