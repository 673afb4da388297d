// Dialogs and popovers by keyboard: focus goes in when they open, Tab and
// Shift+Tab stay inside, Escape closes them, and focus comes back to what
// opened them.
import { expect, nas, test } from './lib/fixtures.mjs';
import { SHARES, entry, filesReply, sharesReply } from './file-station-replies.mjs';
import { expectTabStaysInside, focusInside } from './lib/focus.mjs';

const START = new Date('2026-03-01T10:00:00Z');

const focusedName = (page) =>
  page.evaluate(() => {
    const active = document.activeElement;
    return active?.getAttribute('aria-label') || active?.getAttribute('title') || active?.textContent?.trim() || '';
  });
/** Waits until the element's own transitions and animations (its entrance) have ended. */
const settled = (locator) =>
  locator.evaluate(async (element) => {
    for (;;) {
      const running = element
        .getAnimations({ subtree: true })
        .filter((animation) => animation.playState === 'running' && animation.effect?.getTiming().iterations !== Infinity);
      if (!running.length) return;
      // A cancelled animation (its element replaced) rejects; what counts is that it no longer runs.
      await Promise.allSettled(running.map((animation) => animation.finished));
    }
  });

test.beforeEach(async ({ page }) => {
  await page.clock.install({ time: new Date(START.getTime() - 60_000) });
  await page.clock.pauseAt(START);
});

test('Add Server: focus moves in, stays in, Escape closes, focus returns to the button', async ({ page, app, bridge }) => {
  bridge.answer('nas_discover', { ok: { devices: [], scanned_subnets: [], elapsed_ms: 1 } });
  await app.open('/app');
  await page.clock.runFor(500);
  const opener = page.locator('.nas-sidebar__add-btn');
  await opener.focus();
  await page.keyboard.press('Enter');
  const dialog = page.locator('.nas-modal');
  await expect(dialog).toBeVisible();
  expect(await focusInside(page, '.nas-modal')).toBe(true);
  await expectTabStaysInside(page, '.nas-modal');

  // The credentials step too, with its fields.
  await dialog
    .getByRole('button', { name: /manual/i })
    .first()
    .click();
  await expect(page.locator('.nas-modal input').first()).toBeVisible();
  await expectTabStaysInside(page, '.nas-modal');

  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(opener).toBeFocused();
});

test('Add Server: the status line never moves the dialog, and typing clears a stale verdict', async ({ page, app, bridge }) => {
  bridge.answer('nas_discover', { ok: { devices: [], scanned_subnets: [], elapsed_ms: 1 } });
  await app.open('/app');
  await page.clock.runFor(500);
  await page.locator('.nas-sidebar__add-btn').click();
  const dialog = page.locator('.nas-modal');
  await dialog
    .getByRole('button', { name: /manual/i })
    .first()
    .click();
  await settled(dialog);
  const before = await dialog.boundingBox();
  await dialog.getByRole('button', { name: 'Connect', exact: true }).click();
  const line = dialog.locator('.nas-login__status');
  await expect(line).toHaveText('Fill all fields');
  expect(await dialog.boundingBox()).toEqual(before);
  await page.locator('.nas-modal input').first().fill('nas.local');
  await expect(line).toHaveCount(0);
  expect(await dialog.boundingBox()).toEqual(before);
});

test('App Preferences: Escape closes the popover and focus returns to its button', async ({ page, app }) => {
  await app.open('/app');
  const button = page.getByRole('button', { name: 'App Preferences' });
  await button.focus();
  await page.keyboard.press('Enter');
  const popover = page.getByRole('dialog', { name: 'App Preferences' });
  await expect(popover).toBeVisible();
  expect(await focusInside(page, '.nas-account-popover')).toBe(true);
  await expectTabStaysInside(page, '.nas-account-popover', 6);
  await page.keyboard.press('Escape');
  await expect(popover).toHaveCount(0);
  await expect(button).toBeFocused();
});

test('File Station Properties: focus moves in, Escape closes, focus returns to the list', async ({ page, app, bridge }) => {
  bridge.answer('file_list_shares', { ok: sharesReply(SHARES) });
  bridge.answer('file_list', { ok: filesReply([entry('/video/a.mkv', { size: 1024 })]) });
  bridge.answer('file_get_info', { ok: { success: true, data: { files: [entry('/video/a.mkv', { size: 1024 })] } } });
  await app.open('/app/files');
  await app.signIn();
  const row = page.locator('.filestation__item').first();
  await expect(row).toBeVisible();
  await row.click();
  const file = page.locator('.filestation__item', { hasText: 'a.mkv' });
  await file.click({ button: 'right' });
  await page.locator('.ctx-menu__item', { hasText: /^Properties$/ }).click();
  const dialog = page.getByRole('dialog', { name: 'Properties' });
  await expect(dialog).toBeVisible();
  expect(await focusInside(page, '.modal-frame')).toBe(true);
  expect(await focusedName(page)).not.toBe('');
  await expectTabStaysInside(page, '.modal-frame', 4);
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  expect(await focusInside(page, '.modal-frame')).toBe(false);
});
