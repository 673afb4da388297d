import { collectConsole } from './lib/connectionGate.mjs';
import { expect, test } from './lib/fixtures.mjs';

// What the page writes to the console is for a user's bug report: never a
// device's reply, a link or a checksum, however often the views read.
const OFFERED = {
  ok: { success: true, data: { packages: [{ id: 'Drive', dname: 'Drive', version: '4.0', link: 'https://p.test/d.spk', md5: '5f3e9c0d1a2b', size: '2048' }] } },
};

test('sign-in, reads, a refresh and an installation write no reply, link or checksum to the console', async ({ page, app, bridge }) => {
  const lines = collectConsole(page);
  const kinds = [];
  page.on('console', (message) => {
    for (const value of message.args()) kinds.push(value.evaluate((it) => (it === null ? 'null' : typeof it)));
  });
  bridge.answer('package_list_server', OFFERED);
  bridge.answer('package_install', { ok: { success: true, data: { taskid: 'x' } } });
  await app.open('/app/logs');
  await app.signIn();
  await expect(page.locator('.log-center__table tbody tr').first()).toBeVisible();
  await page.getByRole('button', { name: 'Refresh' }).click();

  await page.getByRole('navigation', { name: 'Navigation' }).getByRole('button', { name: 'Packages', exact: true }).click();
  await page.getByText('All Packages').click();
  await page.locator('[data-package="Drive"] .server-card__install-btn').click();
  await page.locator('.confirm-dialog').getByRole('button', { name: 'Install', exact: true }).click();
  await expect(page.locator('.install-status')).toContainText('successfully installed');

  const written = lines.map((line) => line.text).join('\n');
  for (const leak of ['https://', 'p.test', '5f3e9c0d1a2b', '127.0.0.1']) expect(written).not.toContain(leak);
  // Only plain values: a reply (an object) never reaches the console.
  expect((await Promise.all(kinds)).filter((kind) => kind === 'object')).toEqual([]);
});
