import { expect, test } from './lib/fixtures.mjs';
import { openPage, signInToDemoDevice, startDeviceAndCore } from './log-center-device.mjs';
import { binariesPresent, fakeNasBinary, hostBinary } from './lib/nativeCore.mjs';

// The File Station against the real native core and the fake device: every
// edit goes through the real commands and changes the device's folder tree.
test.describe('File Station through the native core', () => {
  test.skip(!binariesPresent, `needs ${hostBinary} and ${fakeNasBinary}`);
  test.use({ locale: 'en-US', timezoneId: 'UTC' });

  let running;
  test.afterEach(async () => {
    await running?.close();
  });

  const rows = (page) => page.locator('.filestation__item');
  const names = (page) => rows(page).locator('.filestation__col-name').allTextContents();
  const row = (page, name) => rows(page).filter({ has: page.locator('.filestation__item-name', { hasText: new RegExp(`^${name}$`) }) });
  const here = (page) => page.locator('.filestation__statusbar-path');
  const choose = async (page, name, label) => {
    await row(page, name).click({ button: 'right' });
    await page.locator('.ctx-menu__item', { hasText: new RegExp(`^${label}$`) }).click();
  };
  // The rows of the folder left stay on screen until the new listing answers;
  // it has answered once the path shows and Refresh no longer turns.
  const shows = async (page, path) => {
    await expect(here(page)).toHaveText(path);
    await expect(page.locator('.filestation__toolbar button[title="Refresh"] svg')).not.toHaveClass(/animate-spin/);
  };
  const open = async (page, name, path) => {
    await row(page, name).click();
    await shows(page, path);
  };
  const deleteConfirmed = async (page, name) => {
    await choose(page, name, 'Delete');
    await expect(page.locator('.confirm-dialog__title')).toHaveText(`Delete ${name}?`);
    await page.locator('.confirm-dialog__btn--danger').click();
    await expect(row(page, name)).toHaveCount(0);
  };

  test('creates, renames, copies and deletes a folder, and the listing follows the device', async ({ page, pageServer }) => {
    running = await startDeviceAndCore(page);
    await openPage(page, `${pageServer.url}/app/files`);
    expect(await signInToDemoDevice(page, running.port)).toBe(true);
    await expect(row(page, 'home')).toHaveCount(1);
    await shows(page, '/');

    await open(page, 'home', '/home');
    // The path changes as soon as the folder is chosen; its rows come with the listing.
    await expect.poll(() => names(page)).toEqual(expect.arrayContaining(['Desktop', 'Documents', 'Downloads']));
    const before = await names(page);

    await page.locator('.filestation__toolbar button[title="New folder"]').click();
    await page.locator('.filestation__new-folder input').fill('  E2E Folder ');
    await page.locator('.filestation__new-folder input').press('Enter');
    await expect(row(page, 'E2E Folder')).toHaveCount(1);
    await expect(page.locator('.filestation__new-folder')).toHaveCount(0);

    await choose(page, 'E2E Folder', 'Rename');
    await page.locator('.filestation__rename-input').fill('E2E Renamed');
    await page.locator('.filestation__rename-input').press('Enter');
    await expect(row(page, 'E2E Renamed')).toHaveCount(1);
    await expect(row(page, 'E2E Folder')).toHaveCount(0);

    await choose(page, 'E2E Renamed', 'Copy');
    await expect(page.locator('.filestation__statusbar-clipboard')).toHaveText('📋 1 copied');
    await open(page, 'Documents', '/home/Documents');
    await page.locator('.filestation__toolbar button[title="Paste"]').click();
    await expect(row(page, 'E2E Renamed')).toHaveCount(1);
    await deleteConfirmed(page, 'E2E Renamed');

    await page.locator('.filestation__toolbar button[title="Go up"]').click();
    await shows(page, '/home');
    await expect(row(page, 'E2E Renamed')).toHaveCount(1);
    await deleteConfirmed(page, 'E2E Renamed');
    await expect(page.locator('.filestation__error')).toHaveCount(0);

    // The device agrees: its folders are as they were.
    const listed = await page.evaluate(() =>
      Promise.all(
        ['/home', '/home/Documents'].map((folder) =>
          window.__TARVELO_INTERNALS__.invoke('file_list', { request: { folder_path: folder } }).then((reply) => reply.data.files.map((file) => file.name)),
        ),
      ),
    );
    expect(listed[0]).toEqual(before);
    expect(listed[1]).not.toContain('E2E Renamed');
    expect(running.calls).toEqual(expect.arrayContaining(['file_create_folder', 'file_rename', 'file_copy_move', 'file_delete']));
  });
});
