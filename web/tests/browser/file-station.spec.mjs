import { expect, nas, test } from './lib/fixtures.mjs';
import { readQrCode } from './lib/qrReader.mjs';
import { defaultTree, entry, filesReply, folder, MUSIC, refusal, SHARES, sharesReply, taskStarted, VIDEO } from './file-station-replies.mjs';

// Answers `file_list` by folder path from a tree the test can change, and can
// hold the listing of chosen folders (or the replies of chosen commands) until
// the test lets them through. It wraps
// whichever bridge the page is given, before or after this script runs.
function installFileTree({ tree, hold }) {
  let inner = window.__TARVELO_INTERNALS__;
  const device = { tree, holding: new Set(hold), held: [] };
  device.release = (path) => {
    const index = device.held.findIndex((item) => item.path === path);
    return device.held.splice(index, 1)[0].settle();
  };
  window.__fileTree = device;
  const wrapper = {
    invoke(cmd, args) {
      let reply;
      // Listings are held by folder path, other commands by name.
      let key = cmd;
      if (cmd !== 'file_list') reply = inner.invoke(cmd, args);
      else {
        window.__TARVELO_FAKE__.record(cmd, args);
        key = args?.request?.folder_path;
        const answer = device.tree[key];
        reply = answer === undefined ? Promise.reject(`no folder ${key}`) : 'error' in answer ? Promise.reject(answer.error) : Promise.resolve(answer.ok);
      }
      if (!device.holding.has(key)) return reply;
      return new Promise((resolve, reject) =>
        device.held.push({
          path: key,
          settle: () =>
            reply.then(resolve, reject).then(
              () => {},
              () => {},
            ),
        }),
      );
    },
  };
  Object.defineProperty(window, '__TARVELO_INTERNALS__', {
    configurable: true,
    get: () => wrapper,
    set: (bridge) => {
      inner = bridge;
    },
  });
}

const view = (page) => page.locator('.filestation');
const rows = (page) => page.locator('.filestation__item');
const rowNames = (page) => rows(page).locator('.filestation__col-name').allTextContents();
const row = (page, name) => rows(page).filter({ has: page.locator('.filestation__item-name', { hasText: new RegExp(`^${name.replace('.', '\\.')}$`) }) });
/** A row button: the buttons are made when the pointer comes over their row. */
async function rowButton(page, name, kind) {
  await row(page, name).hover();
  return row(page, name).locator(`.btn-action-${kind}`);
}
const menu = (page) => page.locator('.ctx-menu');
const menuLabels = (page) => page.locator('.ctx-menu__label').allInnerTexts();
const menuEntry = (page, label) => page.locator('.ctx-menu__item', { hasText: new RegExp(`^${label.replace(/[()]/g, '\\$&')}$`) });
const errorBar = (page) => page.locator('.filestation__error');
const statusBar = (page) => page.locator('.filestation__statusbar');
const toolbarButton = (page, title) => page.locator(`.filestation__toolbar button[title="${title}"]`);

const deviceCalls = (bridge) => bridge.calls((cmd) => cmd.startsWith('file_') || cmd === 'plugin:opener|open_url');
const listing = (path) => (path === '' ? { cmd: 'file_list_shares', args: {} } : { cmd: 'file_list', args: { request: { folder_path: path } } });

async function setFolder(page, path, answer) {
  await page.evaluate(([folderPath, value]) => (window.__fileTree.tree[folderPath] = value), [path, answer]);
}

test.describe('File Station', () => {
  test.use({ locale: 'en-US', timezoneId: 'UTC' });

  let pageErrors;

  test.beforeEach(async ({ page, bridge }) => {
    pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    bridge.answer('file_list_shares', { ok: sharesReply(SHARES) });
    bridge.answer('file_list', { ok: null });
    bridge.answer('file_download_url', {
      ok: 'https://127.0.0.1:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=%2Fvideo%2Fa.mkv&_sid=s3cr3t',
    });
    bridge.answer('file_download', [
      { ok: { name: 'a.mkv', path: '/home/u/Downloads/a.mkv' } },
      { ok: { name: 'a (2).mkv', path: '/home/u/Downloads/a (2).mkv' } },
      { ok: { name: 'a (3).mkv', path: '/home/u/Downloads/a (3).mkv' } },
    ]);
    bridge.answer('download_progress', { ok: [] });
    bridge.answer('plugin:opener|reveal_item_in_dir', { ok: null });
  });

  test.afterEach(() => {
    expect(pageErrors).toEqual([]);
  });

  const NOON = new Date('2026-12-15T12:00:00Z');

  /** With the clock 'fixed', time stands still for dates only; 'manual' moves timers only when a test says so. */
  async function openView(page, app, { tree = defaultTree(), hold = [], clock = 'fixed' } = {}) {
    await page.addInitScript(installFileTree, { tree, hold });
    if (clock === 'fixed') await page.clock.setFixedTime(NOON);
    else await page.clock.install({ time: NOON });
    await app.open('/app/files');
    if (clock === 'manual') await page.clock.pauseAt(new Date(NOON.getTime() + 60_000));
    await app.signIn();
    await expect(view(page)).toBeVisible();
  }

  async function openFolder(page, name, count) {
    await row(page, name).click();
    await expect(page.locator('.filestation__breadcrumb-item.active')).toHaveText(name);
    if (count !== undefined) await expect(rows(page)).toHaveCount(count);
  }

  test('browses shares, folders, the breadcrumb and Go up, listing each place once', async ({ page, app, bridge }) => {
    await openView(page, app);
    await expect(rows(page)).toHaveCount(3);
    expect(await rowNames(page)).toEqual(['music', 'photo', 'video']);
    await expect(statusBar(page)).toHaveText(/^3 items\s*\/$/);
    await expect(toolbarButton(page, 'Go up')).toBeDisabled();
    await expect(page.locator('.filestation__breadcrumb-item')).toHaveText(['Shared Folders']);
    // Shares are folders: gold folder icon, no size, the owner shown.
    await expect(row(page, 'video').locator('.filestation__col-icon svg')).toHaveClass(/filestation__icon-folder/);
    await expect(row(page, 'video').locator('.filestation__col-size')).toHaveText('—');
    await expect(row(page, 'video').locator('.filestation__col-owner')).toHaveText('media');
    // Only the share button and rename for a folder: no download.
    await expect(await rowButton(page, 'video', 'icon')).toHaveCount(2);
    // A click on a file does nothing; folders open. New Folder appears only inside a folder.
    await expect(toolbarButton(page, 'New folder')).toHaveCount(0);

    await openFolder(page, 'video', VIDEO.length);
    await expect(toolbarButton(page, 'New folder')).toBeVisible();
    await expect(page.locator('.filestation__breadcrumb-item')).toHaveText(['Shared Folders', 'video']);
    await expect(statusBar(page)).toHaveText(/6 items.*\/video$/);
    await openFolder(page, 'Movies', 2);
    await expect(page.locator('.filestation__breadcrumb-item')).toHaveText(['Shared Folders', 'video', 'Movies']);
    await expect(page.locator('.filestation__breadcrumb-sep')).toHaveCount(2);
    await openFolder(page, '2020', 0);
    await expect(page.locator('.filestation__empty')).toHaveText('Empty folder');

    await toolbarButton(page, 'Go up').click();
    await expect(page.locator('.filestation__breadcrumb-item.active')).toHaveText('Movies');
    await page.locator('.filestation__breadcrumb-item', { hasText: /^video$/ }).click();
    await expect(rows(page)).toHaveCount(VIDEO.length);
    await toolbarButton(page, 'Go up').click();
    await expect(page.locator('.filestation__breadcrumb-item.active')).toHaveText('Shared Folders');
    await expect(rows(page)).toHaveCount(3);
    await openFolder(page, 'music', 1);
    await toolbarButton(page, 'Root').click();
    await expect(toolbarButton(page, 'Go up')).toBeDisabled();
    await openFolder(page, 'photo', 0);
    await page.locator('.filestation__breadcrumb-root').click();
    await expect(rows(page)).toHaveCount(3);
    await toolbarButton(page, 'Refresh').click();

    expect(await deviceCalls(bridge)).toEqual(
      ['', '/video', '/video/Movies', '/video/Movies/2020', '/video/Movies', '/video', '', '/music', '', '/photo', '', ''].map(listing),
    );
  });

  test('shows the first 200 entries with the device total, sizes, dates and icons', async ({ page, app }) => {
    const many = Array.from({ length: 200 }, (_, index) => entry(`/photo/IMG_${String(index).padStart(4, '0')}.jpg`, { size: 2_000_000 }));
    const tree = { ...defaultTree(), '/photo': { ok: filesReply(many, 500) } };
    await openView(page, app, { tree });
    await openFolder(page, 'photo');
    await expect(statusBar(page)).toHaveText(/^500 items/);
    // Only the rows in sight are drawn, from the first.
    await expect(rows(page).first()).toContainText('IMG_0000.jpg');
    expect(await rows(page).count()).toBeLessThan(60);

    await toolbarButton(page, 'Go up').click();
    await openFolder(page, 'video', VIDEO.length);
    const cells = await rows(page).evaluateAll((elements) =>
      elements.map((element) => [
        element.querySelector('.filestation__col-name').textContent,
        element
          .querySelector('.filestation__col-icon svg')
          .getAttribute('class')
          .match(/filestation__icon-\w+/)[0],
        element.querySelector('.filestation__col-size').textContent,
        element.querySelector('.filestation__col-modified').textContent,
        element.querySelector('.filestation__col-owner').textContent,
      ]),
    );
    expect(cells).toEqual([
      ['Movies', 'filestation__icon-folder', '—', 'Nov 14, 2023', 'admin'],
      ['a.mkv', 'filestation__icon-video', '1.5 KB', '09:30 AM', 'admin'],
      ['a.tar.gz', 'filestation__icon-archive', '1.0 GB', 'Nov 14, 2023', 'admin'],
      ['b.mkv', 'filestation__icon-video', '1023 B', 'Nov 14, 2023', 'admin'],
      ['clip.ts', 'filestation__icon-code', '0 B', 'Nov 14, 2023', '—'],
      ['Makefile', 'filestation__icon-file', '0 B', '—', 'admin'],
    ]);
    // The row buttons show only while the row is hovered, and the row keeps its height.
    const height = (await row(page, 'a.mkv').boundingBox()).height;
    await page.mouse.move(1, 1);
    await expect(rows(page).locator('.btn-action-icon')).toHaveCount(0);
    const buttons = await rowButton(page, 'a.mkv', 'icon');
    expect(await buttons.evaluateAll((elements) => elements.map((element) => element.title))).toEqual(['Download', 'Rename', 'Share / QR']);
    await expect(buttons.first()).toHaveCSS('opacity', '1');
    expect((await row(page, 'a.mkv').boundingBox()).height).toBe(height);
    await row(page, 'b.mkv').hover();
    await expect(row(page, 'a.mkv').locator('.btn-action-icon')).toHaveCount(0);
  });

  test('listing failures show in the error bar until closed or the next listing', async ({ page, app, bridge }) => {
    bridge.answer('file_list_shares', [
      { ok: sharesReply(SHARES) },
      { ok: refusal(402, [{ code: 119 }]) },
      { ok: refusal(105) },
      { error: '' },
      { error: 'Not connected' },
      { ok: sharesReply([]) },
    ]);
    const tree = { ...defaultTree(), '/music': { ok: refusal(408) }, '/photo': { error: 'Network error: timed out' } };
    await openView(page, app, { tree });
    await expect(rows(page)).toHaveCount(3);

    // Shares: the device's first sub-error code, else the fixed text, else the
    // rejection; the rows stay as they were.
    // Beside the rows it says what the listing came to, and counts nothing it did not read.
    const notice = page.locator('[data-device-state]');
    for (const [text, state, words] of [
      ['119', 'refused', 'DSM error 402'],
      ['Failed to list shares', 'refused', 'DSM error 105'],
      ['Connection error', 'failed', 'The request did not go through'],
      ['Not connected', 'session-ended', 'The session with the device has ended'],
    ]) {
      await toolbarButton(page, 'Refresh').click();
      await expect(errorBar(page)).toHaveText(text);
      await expect(rows(page)).toHaveCount(3);
      await expect(notice).toHaveAttribute('data-device-state', state);
      await expect(notice).toContainText(words);
      await expect(statusBar(page)).not.toContainText('items');
    }
    await expect(notice.getByRole('button', { name: 'Sign in again' })).toBeVisible();
    await errorBar(page).locator('button').click();
    await expect(errorBar(page)).toHaveCount(0);
    await toolbarButton(page, 'Refresh').click();
    await expect(page.locator('.filestation__empty')).toHaveText('No shared folders');
    await expect(statusBar(page)).toHaveText(/^0 items/);

    // Folders: a refusal and a rejection both leave no rows.
    await bridge.answerNow('file_list_shares', { ok: sharesReply(SHARES) });
    await toolbarButton(page, 'Refresh').click();
    await openFolder(page, 'music');
    await expect(errorBar(page)).toHaveText('Failed to list files');
    // A refused folder is not an empty one.
    await expect(page.locator('.filestation__empty')).toHaveCount(0);
    await expect(notice).toHaveAttribute('data-device-state', 'refused');
    await expect(notice).toContainText('DSM error 408');
    await expect(statusBar(page)).not.toContainText('items');
    await toolbarButton(page, 'Go up').click();
    await expect(errorBar(page)).toHaveCount(0);
    await expect(notice).toHaveCount(0);
    await expect(statusBar(page)).toHaveText(/^3 items/);
    await openFolder(page, 'photo');
    await expect(errorBar(page)).toHaveText('Network error: timed out');
    await expect(rows(page)).toHaveCount(0);
    await expect(notice).toContainText('The device did not answer in time');
    await expect(page.locator('.filestation__empty')).toHaveCount(0);
  });

  test('a listing that answers after the user has moved on is dropped', async ({ page, app }) => {
    await openView(page, app, { hold: ['/video'] });
    await expect(rows(page)).toHaveCount(3);
    await row(page, 'video').click();
    await expect(toolbarButton(page, 'Refresh').locator('svg')).toHaveClass(/animate-spin/);
    await toolbarButton(page, 'Root').click();
    await openFolder(page, 'music', 1);

    // Let the reply through, then wait for a frame drawn after the view had it.
    await page.evaluate(async () => {
      await window.__fileTree.release('/video');
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    // The late /video reply neither replaced the rows nor the count.
    expect(await rowNames(page)).toEqual(['song.flac']);
    await expect(statusBar(page)).toHaveText(/^1 items.*\/music$/);
    await expect(toolbarButton(page, 'Refresh').locator('svg')).not.toHaveClass(/animate-spin/);
  });

  test('context menu entries follow the selection, the place and the clipboard', async ({ page, app }) => {
    await openView(page, app);
    const viewBox = await view(page).boundingBox();
    const background = { x: viewBox.x + viewBox.width / 2, y: viewBox.y + viewBox.height - 60 };

    // At the root with nothing selected or held.
    await page.mouse.click(background.x, background.y, { button: 'right' });
    await expect(page.locator('.ctx-menu__empty')).toHaveText('No actions available');
    // The menu's own clicks keep it open; a click anywhere else closes it.
    await page.locator('.ctx-menu__empty').click();
    await expect(menu(page)).toBeVisible();
    await page.mouse.click(background.x, background.y);
    await expect(menu(page)).toHaveCount(0);

    await openFolder(page, 'video');
    await row(page, 'a.mkv').click({ button: 'right' });
    await expect(row(page, 'a.mkv')).toHaveClass(/filestation__item--selected/);
    expect(await menuLabels(page)).toEqual([
      'Download',
      'Create Folder',
      'Compress to a.mkv.zip',
      'Copy',
      'Cut',
      'Delete',
      'Rename',
      'Share Link',
      'QR Code Share',
      'Properties',
    ]);
    await expect(page.locator('.ctx-menu__divider')).toHaveCount(5);
    await expect(page.locator('.ctx-menu__item--danger')).toHaveText('Delete');
    await page.mouse.click(background.x, background.y);
    await row(page, 'a.mkv').locator('input[type="checkbox"]').uncheck();

    // Two selected by their boxes, then a right-click on a third row: it alone is selected.
    await row(page, 'a.tar.gz').locator('input[type="checkbox"]').check();
    await row(page, 'b.mkv').locator('input[type="checkbox"]').check();
    await expect(statusBar(page)).toContainText('2 selected');
    await row(page, 'b.mkv').click({ button: 'right' });
    expect(await menuLabels(page)).toEqual(['Create Folder', 'Compress 2 items', 'Copy 2 items', 'Cut 2 items', 'Delete 2 items']);
    await page.mouse.click(background.x, background.y);
    await row(page, 'Movies').click({ button: 'right' });
    await expect(page.locator('.filestation__item--selected')).toHaveCount(1);
    expect(await menuLabels(page)).toEqual([
      'Create Folder',
      'Compress to Movies.zip',
      'Copy',
      'Cut',
      'Delete',
      'Rename',
      'Share Link',
      'QR Code Share',
      'Properties',
    ]);

    // Background with one row selected: the selection's entries, none for a single entry.
    await page.mouse.click(background.x, background.y);
    await expect(page.locator('.filestation__item--selected')).toHaveCount(1);
    await page.mouse.click(background.x, background.y, { button: 'right' });
    expect(await menuLabels(page)).toEqual(['Create Folder', 'Compress to Movies.zip', 'Copy', 'Cut', 'Delete']);

    // Copy puts a paste entry into every folder's menu, never at the root.
    await menuEntry(page, 'Copy').click();
    await expect(menu(page)).toHaveCount(0);
    await page.mouse.click(background.x, background.y, { button: 'right' });
    expect(await menuLabels(page)).toContain('Paste (1 item)');
    await page.mouse.click(background.x, background.y);
    await toolbarButton(page, 'Root').click();
    await page.mouse.click(background.x, background.y, { button: 'right' });
    await expect(page.locator('.ctx-menu__empty')).toHaveText('No actions available');
  });

  test('the menu opens at the pointer and stays inside the window', async ({ page, app }) => {
    await openView(page, app);
    const { width, height } = page.viewportSize();
    const corner = async (x, y) => {
      await page.mouse.click(x, y, { button: 'right' });
      // Where the menu is placed, not where its entrance animation has it now.
      const placed = await menu(page).evaluate((element) => [getComputedStyle(element).left, getComputedStyle(element).top]);
      await page.mouse.click(x, y);
      await expect(menu(page)).toHaveCount(0);
      return placed.map((value) => Math.round(Number.parseFloat(value)));
    };
    // The view's lower right corner (the footer lies below it).
    const viewBox = await view(page).boundingBox();
    expect(viewBox.x + viewBox.width).toBe(width);
    expect(await corner(width - 1, viewBox.y + viewBox.height - 1)).toEqual([width - 240, height - 400]);
    const rowBox = await row(page, 'photo').boundingBox();
    expect(await corner(rowBox.x + 40, rowBox.y + 5)).toEqual([Math.round(rowBox.x + 40), Math.round(rowBox.y + 5)]);
  });

  test('creates a folder from the toolbar and the menu, trimming the name', async ({ page, app, bridge }) => {
    bridge.answer('file_create_folder', [{ error: 'Not connected' }, { ok: { success: true, data: { folders: [] } } }]);
    await openView(page, app);
    await openFolder(page, 'music', 1);
    await toolbarButton(page, 'New folder').click();
    const field = page.locator('.filestation__new-folder input');
    await expect(field).toBeFocused();
    await expect(field).toHaveAttribute('placeholder', 'Folder name...');
    await field.fill('   ');
    await field.press('Enter');
    await page.getByRole('button', { name: 'Create', exact: true }).click();

    // A rejection leaves the row open with its name.
    await field.fill('  Live 2026 ');
    await field.press('Enter');
    await expect(errorBar(page)).toHaveText('Not connected');
    await expect(field).toHaveValue('  Live 2026 ');

    await setFolder(page, '/music', { ok: filesReply([folder('/music/Live 2026'), ...MUSIC]) });
    await page.getByRole('button', { name: 'Create', exact: true }).click();
    await expect(page.locator('.filestation__new-folder')).toHaveCount(0);
    await expect(rows(page)).toHaveCount(2);

    // The menu entry opens the row empty; Escape closes it without a call.
    await page.mouse.click(600, 600, { button: 'right' });
    await menuEntry(page, 'Create Folder').click();
    await expect(field).toHaveValue('');
    await field.fill('draft');
    await field.press('Escape');
    await expect(page.locator('.filestation__new-folder')).toHaveCount(0);

    const request = { request: { folder_path: '/music', name: 'Live 2026' } };
    expect(await deviceCalls(bridge)).toEqual([
      listing(''),
      listing('/music'),
      { cmd: 'file_create_folder', args: request },
      { cmd: 'file_create_folder', args: request },
      listing('/music'),
    ]);
  });

  test('renames in place: Enter or leaving the field finishes once, Escape and blank names send nothing', async ({ page, app, bridge }) => {
    bridge.answer('file_rename', [{ ok: refusal(414) }, { ok: { success: true } }]);
    await openView(page, app);
    await openFolder(page, 'video');
    await row(page, 'b.mkv').click();
    await (await rowButton(page, 'b.mkv', 'rename')).click();
    const field = page.locator('.filestation__rename-input');
    await expect(field).toBeFocused();
    await expect(field).toHaveValue('b.mkv');
    await field.click();
    await field.press('Escape');
    await expect(field).toHaveCount(0);

    await row(page, 'b.mkv').click({ button: 'right' });
    await menuEntry(page, 'Rename').click();
    await field.fill('   ');
    await field.press('Enter');
    await expect(field).toBeVisible();

    // The device refuses: its code shows and the field stays open.
    await field.fill(' c.mkv ');
    await field.press('Enter');
    await expect(errorBar(page)).toHaveText('Rename failed (error 414)');
    await expect(field).toHaveValue(' c.mkv ');

    // A click on another row leaves the field, which finishes the rename; the
    // click itself is ignored while the name is still being edited.
    await setFolder(page, '/video', { ok: filesReply(VIDEO.map((item) => (item.name === 'b.mkv' ? entry('/video/c.mkv') : item))) });
    await page.evaluate(() => window.__fileTree.holding.add('file_rename'));
    await row(page, 'Movies').click();
    await expect.poll(() => page.evaluate(() => window.__fileTree.held.length)).toBe(1);
    await expect(field).toBeVisible();
    await page.evaluate(() => {
      window.__fileTree.holding.clear();
      window.__fileTree.release('file_rename');
    });
    await expect(field).toHaveCount(0);
    await expect(row(page, 'c.mkv')).toHaveCount(1);
    await expect(page.locator('.filestation__breadcrumb-item.active')).toHaveText('video');
    // The reload keeps the selection (the path that was right-clicked).
    await expect(statusBar(page)).toContainText('1 selected');

    // Enter followed by the field's blur renames once.
    await (await rowButton(page, 'c.mkv', 'rename')).click();
    await field.fill('d.mkv');
    await field.evaluate((element) => {
      element.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      element.blur();
    });
    await expect(field).toHaveCount(0);

    const renames = (await deviceCalls(bridge)).filter((call) => call.cmd === 'file_rename').map((call) => call.args.request);
    expect(renames).toEqual([
      { path: '/video/b.mkv', name: 'c.mkv' },
      { path: '/video/b.mkv', name: 'c.mkv' },
      { path: '/video/c.mkv', name: 'd.mkv' },
    ]);
  });

  test('deletes only after confirmation, and empties the selection', async ({ page, app, bridge }) => {
    bridge.answer('file_delete', { ok: taskStarted() });
    await openView(page, app);
    await openFolder(page, 'video');
    await row(page, 'a.mkv').locator('input[type="checkbox"]').check();
    await row(page, 'b.mkv').locator('input[type="checkbox"]').check();
    await toolbarButton(page, 'Delete selected').click();
    await expect(toolbarButton(page, 'Delete selected')).toHaveText('Delete (2)');
    const dialog = page.locator('.confirm-dialog');
    await expect(dialog.locator('.confirm-dialog__title')).toHaveText('Delete 2 items?');
    await expect(dialog.locator('.confirm-dialog__message')).toHaveText(
      'This action cannot be undone. The selected items will be permanently removed from your NAS.',
    );
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(dialog).toHaveCount(0);
    expect((await deviceCalls(bridge)).some((call) => call.cmd === 'file_delete')).toBe(false);
    await expect(page.locator('.filestation__item--selected')).toHaveCount(2);

    await setFolder(page, '/video', { ok: filesReply(VIDEO.filter((item) => !item.name.endsWith('.mkv'))) });
    await row(page, 'a.mkv').click({ button: 'right' });
    await menuEntry(page, 'Delete 2 items').click();
    await dialog.locator('.confirm-dialog__btn--danger').click();
    await expect(rows(page)).toHaveCount(VIDEO.length - 2);
    await expect(page.locator('.filestation__item--selected')).toHaveCount(0);
    await expect(toolbarButton(page, 'Delete selected')).toHaveCount(0);

    await row(page, 'clip.ts').click({ button: 'right' });
    await menuEntry(page, 'Delete').click();
    await expect(dialog.locator('.confirm-dialog__title')).toHaveText('Delete clip.ts?');
    // The dialog hears keys once it has focused its confirm button.
    await expect(dialog.locator('.confirm-dialog__btn--danger')).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(dialog).toHaveCount(0);

    const deletes = (await deviceCalls(bridge)).filter((call) => call.cmd === 'file_delete').map((call) => call.args);
    expect(deletes).toEqual([{ request: { paths: ['/video/a.mkv', '/video/b.mkv'] } }, { request: { paths: ['/video/clip.ts'] } }]);
  });

  test('cut moves once and empties the clipboard; copy stays for further pastes', async ({ page, app, bridge }) => {
    bridge.answer('file_copy_move', [{ error: 'Network error: reset' }, { ok: taskStarted() }]);
    await openView(page, app);
    await openFolder(page, 'video');
    await row(page, 'a.mkv').click({ button: 'right' });
    await menuEntry(page, 'Cut').click();
    await expect(row(page, 'a.mkv')).toHaveClass(/filestation__item--cut/);
    await expect(page.locator('.filestation__statusbar-clipboard')).toHaveText('📋 1 cut');

    await toolbarButton(page, 'Go up').click();
    await expect(toolbarButton(page, 'Paste')).toHaveCount(0);
    await openFolder(page, 'music');
    await expect(toolbarButton(page, 'Paste')).toHaveText('Paste (1)');
    // A failed paste keeps the clipboard.
    await toolbarButton(page, 'Paste').click();
    await expect(errorBar(page)).toHaveText('Network error: reset');
    await expect(page.locator('.filestation__statusbar-clipboard')).toHaveText('📋 1 cut');
    // The device moves it: the folders listed afterwards show it arrived and left.
    await setFolder(page, '/music', { ok: filesReply([...MUSIC, entry('/music/a.mkv')]) });
    await setFolder(page, '/video', { ok: filesReply(VIDEO.filter((item) => item.name !== 'a.mkv')) });
    await page.mouse.click(600, 600, { button: 'right' });
    await menuEntry(page, 'Paste (1 item)').click();
    await expect(page.locator('.filestation__statusbar-clipboard')).toHaveCount(0);
    await expect(errorBar(page)).toHaveCount(0);
    await expect(toolbarButton(page, 'Paste')).toHaveCount(0);

    await row(page, 'song.flac').click({ button: 'right' });
    await menuEntry(page, 'Copy').click();
    await expect(page.locator('.filestation__statusbar-clipboard')).toHaveText('📋 1 copied');
    await expect(row(page, 'song.flac')).not.toHaveClass(/filestation__item--cut/);
    await toolbarButton(page, 'Root').click();
    await openFolder(page, 'photo');
    await toolbarButton(page, 'Paste').click();
    await toolbarButton(page, 'Go up').click();
    await openFolder(page, 'video');
    await toolbarButton(page, 'Paste').click();
    await expect(page.locator('.filestation__statusbar-clipboard')).toHaveText('📋 1 copied');

    const pastes = (await deviceCalls(bridge)).filter((call) => call.cmd === 'file_copy_move').map((call) => call.args.request);
    const move = { paths: ['/video/a.mkv'], dest_folder: '/music', overwrite: false, remove_src: true };
    const copy = { paths: ['/music/song.flac'], overwrite: false, remove_src: false };
    expect(pastes).toEqual([move, move, { ...copy, dest_folder: '/photo' }, { ...copy, dest_folder: '/video' }]);
    // Each successful paste lists the folder again.
    const calls = await deviceCalls(bridge);
    const afterLast = calls.slice(calls.findLastIndex((call) => call.cmd === 'file_copy_move') + 1);
    await expect.poll(async () => (await deviceCalls(bridge)).slice(calls.length - afterLast.length)).toContainEqual(listing('/video'));
  });

  test('a paste the device started but did not carry out says what did not arrive or leave, and the cut keeps it', async ({ page, app, bridge }) => {
    bridge.answer('file_copy_move', { ok: taskStarted() });
    await openView(page, app, { hold: ['file_copy_move'] });
    const clipboard = page.locator('.filestation__statusbar-clipboard');
    /** Pastes; while the device starts the task, `moved` is what it does to the folders. */
    const paste = async (moved = {}) => {
      await toolbarButton(page, 'Paste').click();
      await expect.poll(() => page.evaluate(() => window.__fileTree.held.length)).toBe(1);
      for (const [path, files] of Object.entries(moved)) await setFolder(page, path, { ok: filesReply(files) });
      await page.evaluate(() => window.__fileTree.release('file_copy_move'));
      await expect.poll(async () => (await deviceCalls(bridge)).at(-1)?.cmd).toMatch(/^file_list/);
    };

    // A shared folder cannot be moved: it neither arrives nor leaves the shared folders.
    await row(page, 'photo').click({ button: 'right' });
    await menuEntry(page, 'Cut').click();
    await openFolder(page, 'video');
    await paste();
    await expect(errorBar(page)).toHaveText(
      'Paste not complete: photo did not arrive in video; photo did not leave Shared Folders. The device refused or is still at work. The cut stays for another paste.',
    );
    await expect(clipboard).toHaveText('📋 1 cut');

    // Two cut files, of which the device moved one: the cut keeps the other.
    await row(page, 'a.mkv').locator('input[type="checkbox"]').check();
    await row(page, 'b.mkv').locator('input[type="checkbox"]').check();
    await row(page, 'b.mkv').click({ button: 'right' });
    await menuEntry(page, 'Cut 2 items').click();
    await toolbarButton(page, 'Go up').click();
    await openFolder(page, 'music');
    await paste({ '/music': [...MUSIC, entry('/music/a.mkv')], '/video': VIDEO.filter((item) => item.name !== 'a.mkv') });
    await expect(errorBar(page)).toHaveText(
      'Paste not complete: b.mkv did not arrive in music; b.mkv did not leave video. The device refused or is still at work. The cut stays for another paste.',
    );
    await expect(clipboard).toHaveText('📋 1 cut');
    await expect(rows(page)).toHaveCount(2);

    // A copy onto a name that is there already: nothing is overwritten, so nothing arrived.
    await row(page, 'a.mkv').click({ button: 'right' });
    await menuEntry(page, 'Copy').click();
    await paste();
    await expect(errorBar(page)).toHaveText('Paste not complete: a.mkv did not arrive in music. The device refused or is still at work.');
    await expect(clipboard).toHaveText('📋 1 copied');
  });

  test('compresses the targets into the current folder and lists it again 1.5 s later', async ({ page, app, bridge }) => {
    bridge.answer('file_compress', { ok: taskStarted() });
    await openView(page, app, { clock: 'manual' });
    await openFolder(page, 'video');
    await row(page, 'a.mkv').locator('input[type="checkbox"]').check();
    await row(page, 'b.mkv').locator('input[type="checkbox"]').check();
    await row(page, 'b.mkv').click({ button: 'right' });
    await menuEntry(page, 'Compress 2 items').click();
    await expect
      .poll(async () => (await deviceCalls(bridge)).at(-1))
      .toEqual({
        cmd: 'file_compress',
        args: { request: { paths: ['/video/a.mkv', '/video/b.mkv'], dest_file_path: '/video/a.mkv.zip' } },
      });
    const before = (await deviceCalls(bridge)).length;
    await page.clock.runFor(1499);
    expect(await deviceCalls(bridge)).toHaveLength(before);
    await page.clock.runFor(1);
    await expect.poll(async () => (await deviceCalls(bridge)).slice(before)).toEqual([listing('/video')]);
    await page.clock.runFor(5000);
    expect(await deviceCalls(bridge)).toHaveLength(before + 1);
  });

  test('a refusal of any edit shows the device code instead of passing silently', async ({ page, app, bridge }) => {
    bridge.answer('file_create_folder', { ok: refusal(1100, [{ code: 1101, path: '/music/x' }]) });
    bridge.answer('file_delete', { ok: refusal(900) });
    bridge.answer('file_copy_move', { ok: { success: false, error: { errors: [{ code: 1002, path: '/video/a.mkv' }] } } });
    bridge.answer('file_compress', { ok: { success: false } });
    await openView(page, app);
    await openFolder(page, 'video');

    await row(page, 'a.mkv').click({ button: 'right' });
    await menuEntry(page, 'Copy').click();
    await toolbarButton(page, 'Paste').click();
    await expect(errorBar(page)).toHaveText('Paste failed (error 1002)');
    await expect(page.locator('.filestation__statusbar-clipboard')).toHaveText('📋 1 copied');

    await row(page, 'a.mkv').click({ button: 'right' });
    await menuEntry(page, 'Compress to a.mkv.zip').click();
    await expect(errorBar(page)).toHaveText('Compress failed');

    await row(page, 'a.mkv').click({ button: 'right' });
    await menuEntry(page, 'Delete').click();
    await page.locator('.confirm-dialog__btn--danger').click();
    await expect(errorBar(page)).toHaveText('Delete failed (error 900)');
    await expect(page.locator('.filestation__item--selected')).toHaveCount(1);

    await toolbarButton(page, 'New folder').click();
    await page.locator('.filestation__new-folder input').fill('x');
    await page.locator('.filestation__new-folder input').press('Enter');
    await expect(errorBar(page)).toHaveText('Create folder failed (error 1100)');
    await expect(page.locator('.filestation__new-folder')).toBeVisible();

    // A refusal is not followed by a listing that would wipe its message.
    expect((await deviceCalls(bridge)).filter((call) => call.cmd === 'file_list')).toEqual([listing('/video')]);
  });

  test('properties show the device record; a reply without success shows nothing', async ({ page, app, bridge }) => {
    const record = entry('/video/a.mkv', { size: 1536, mtime: 1_700_000_000, crtime: 1_600_000_000, type: 'MKV' });
    bridge.answer('file_get_info', [{ ok: { success: true, data: { files: [record] } } }, { ok: refusal(408) }, { error: 'Not connected' }]);
    await openView(page, app);
    await openFolder(page, 'video');
    await row(page, 'a.mkv').click({ button: 'right' });
    await menuEntry(page, 'Properties').click();
    const dialog = page.locator('.modal-frame');
    await expect(dialog.locator('.modal-frame__header')).toHaveText('Properties');
    const table = await dialog.locator('.props-table tr').evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)));
    expect(table).toEqual([
      ['Name', 'a.mkv'],
      ['Path', '/video/a.mkv'],
      ['Type', 'MKV'],
      ['Size', '1.5 KB'],
      ['Owner', 'admin'],
      ['Modified', '11/14/2023, 10:13:20 PM'],
      ['Created', '9/13/2020, 12:26:40 PM'],
    ]);
    await dialog.locator('.props-table').click();
    await expect(dialog).toBeVisible();
    await page.locator('.modal-frame__overlay').click({ position: { x: 5, y: 5 } });
    await expect(dialog).toHaveCount(0);

    await row(page, 'Movies').click({ button: 'right' });
    await menuEntry(page, 'Properties').click();
    await row(page, 'Movies').click({ button: 'right' });
    await menuEntry(page, 'Properties').click();
    await expect(errorBar(page)).toHaveText('Not connected');
    await expect(dialog).toHaveCount(0);
    const infos = (await deviceCalls(bridge)).filter((call) => call.cmd === 'file_get_info').map((call) => call.args);
    expect(infos).toEqual([{ paths: ['/video/a.mkv'] }, { paths: ['/video/Movies'] }, { paths: ['/video/Movies'] }]);
  });

  test('shares a link with its QR code, and copies it to the clipboard', async ({ page, context, app, bridge, blockedRequests }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const link = 'https://gofile.me/6Xy1A/kQ2pLm';
    bridge.answer('file_share_link', { ok: { success: true, data: { links: [{ id: 'kQ2pLm', path: '/video/a.mkv', url: link, qrcode: '' }] } } });
    await openView(page, app);
    await openFolder(page, 'video');
    await (await rowButton(page, 'a.mkv', 'share')).click();
    const dialog = page.locator('.modal-frame');
    await expect(dialog.locator('.modal-frame__header')).toHaveText('Share: a.mkv');
    await expect(dialog.locator('.share-dialog__hint')).toHaveText('Scan to download');
    const qr = dialog.getByRole('img', { name: 'QR Code' });
    await expect(qr).toHaveClass(/share-dialog__qr/);
    // The code drawn in the page reads back as the link.
    expect(await readQrCode(page, qr)).toBe(link);
    await expect(dialog.locator('.share-dialog__link')).toHaveValue(link);
    await dialog.getByRole('button', { name: 'Copy' }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe(link);
    await dialog.locator('.modal-frame__close').click();
    await expect(dialog).toHaveCount(0);

    await row(page, 'Movies').click({ button: 'right' });
    await menuEntry(page, 'QR Code Share').click();
    await expect(dialog.locator('.modal-frame__header')).toHaveText('Share: Movies');
    expect((await deviceCalls(bridge)).filter((call) => call.cmd.startsWith('file_share') || call.cmd === 'file_download_url')).toEqual([
      { cmd: 'file_share_link', args: { path: '/video/a.mkv' } },
      { cmd: 'file_share_link', args: { path: '/video/Movies' } },
    ]);
    // Nothing about the link leaves the machine.
    expect(blockedRequests).toEqual([]);
  });

  test('never shows a link that carries the session id: the failure shows instead', async ({ page, app, bridge, blockedRequests }) => {
    const sessionLink = 'https://127.0.0.1:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&path=%2Fvideo%2Fa.mkv&_sid=s3cr3t';
    bridge.answer('file_share_link', [
      { ok: refusal(2000) },
      { ok: { success: true, data: { links: [] } } },
      { error: 'Network error: reset' },
      { ok: { success: true, data: { links: [{ url: sessionLink }] } } },
    ]);
    await openView(page, app);
    await openFolder(page, 'video');
    const expected = [
      'Could not create a share link (error 2000)',
      'Could not create a share link',
      'Network error: reset',
      'Could not create a share link: the device answered a link that carries the session id',
    ];
    for (const text of expected) {
      await (await rowButton(page, 'a.mkv', 'share')).click();
      await expect(errorBar(page)).toHaveText(text);
      await expect(page.locator('.modal-frame')).toHaveCount(0);
      await errorBar(page).locator('button').click();
    }
    const commands = (await deviceCalls(bridge)).map((call) => call.cmd);
    expect(commands.filter((cmd) => cmd === 'file_share_link')).toHaveLength(4);
    expect(commands).not.toContain('file_download_url');
    expect(await page.content()).not.toContain('s3cr3t');
    expect(blockedRequests.filter((url) => url.includes('qrserver') || url.includes('s3cr3t'))).toEqual([]);
  });

  test('downloads are saved by the app: nothing goes to the opener, each shows its progress and its end', async ({ page, context, app, bridge }) => {
    const opened = [];
    context.on('page', (other) => opened.push(other.url()));
    await openView(page, app);
    await openFolder(page, 'video');
    await row(page, 'a.mkv').dblclick();
    await (await rowButton(page, 'clip.ts', 'download')).click();
    await row(page, 'b.mkv').click({ button: 'right' });
    await menuEntry(page, 'Download').click();

    const started = (await bridge.calls((cmd) => cmd === 'file_download')).map((call) => call.args);
    expect(started.map((args) => args.path)).toEqual(['/video/a.mkv', '/video/clip.ts', '/video/b.mkv']);
    expect(new Set(started.map((args) => args.id)).size).toBe(3);
    const panel = page.locator('[data-testid="downloads"]');
    await expect(panel.locator('[data-testid="download"][data-state="done"]')).toHaveCount(3);
    await expect(panel.locator('.downloads__name')).toHaveText(['a.mkv', 'a (2).mkv', 'a (3).mkv']);
    await panel.getByRole('button', { name: 'Show in folder' }).first().click();
    await expect
      .poll(() => bridge.calls((cmd) => cmd === 'plugin:opener|reveal_item_in_dir'))
      .toEqual([{ cmd: 'plugin:opener|reveal_item_in_dir', args: { path: '/home/u/Downloads/a.mkv' } }]);
    expect(await bridge.calls((cmd) => cmd === 'plugin:opener|open_url' || cmd === 'file_download_url')).toEqual([]);
    expect(opened).toEqual([]);

    // A failure says why; a dismissed entry goes.
    await bridge.answerNow('file_download', { error: 'The download stopped before its end: connection reset' });
    await row(page, 'a.mkv').dblclick();
    await expect(panel.locator('[data-testid="download"][data-state="failed"]')).toHaveText(
      /Download failed: The download stopped before its end: connection reset/,
    );
    await panel.getByRole('button', { name: 'Dismiss a.mkv' }).last().click();
    await expect(panel.locator('[data-testid="download"]')).toHaveCount(3);

    // A double-click on a folder opens it; nothing is downloaded.
    await row(page, 'Movies').dblclick();
    await expect(page.locator('.filestation__breadcrumb-item', { hasText: 'Movies' })).toHaveCount(1);
    expect(await bridge.calls((cmd) => cmd === 'file_download')).toHaveLength(4);
  });

  test('a download in progress shows how far it is, several at once', async ({ page, app, bridge }) => {
    // Each download ends when the test lets it; the progress is what the test answers.
    await openView(page, app, { clock: 'manual', hold: ['file_download'] });
    await openFolder(page, 'video');
    await (await rowButton(page, 'a.mkv', 'download')).click();
    await (await rowButton(page, 'b.mkv', 'download')).click();
    const ids = (await bridge.calls((cmd) => cmd === 'file_download')).map((call) => call.args.id);
    expect(ids).toHaveLength(2);
    const panel = page.locator('[data-testid="downloads"]');
    await expect(panel.locator('[data-testid="download"][data-state="running"]')).toHaveCount(2);
    await bridge.answerNow('download_progress', {
      ok: [
        { id: ids[0], name: 'a.mkv', received: 512 * 1024, total: 2 * 1024 * 1024 },
        { id: ids[1], name: 'b.mkv', received: 1024, total: null },
      ],
    });
    await page.clock.runFor(600);
    await expect(panel.getByRole('progressbar', { name: 'Downloading a.mkv' })).toHaveAttribute('aria-valuenow', '25');
    await expect(panel.locator('.downloads__detail')).toHaveText(['512 KB of 2.0 MB', '1 KB']);
    await page.evaluate(() => window.__fileTree.release('file_download'));
    await expect(panel.locator('[data-testid="download"][data-state="done"]')).toHaveCount(1);
    await page.evaluate(() => window.__fileTree.release('file_download'));
    await expect(panel.locator('[data-testid="download"][data-state="done"]')).toHaveCount(2);
    // With none running, nothing more is asked.
    const asked = (await bridge.calls((cmd) => cmd === 'download_progress')).length;
    await page.clock.runFor(5_000);
    expect((await bridge.calls((cmd) => cmd === 'download_progress')).length).toBe(asked);
  });
});
